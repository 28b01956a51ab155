/*
 * Looks at the draw data of the last rendered frame, reads glyph facts from the shaper's font
 * bytes with HarfBuzz, and builds an image loader that makes PNGs locally instead of fetching
 * them. The vertex queries walk every draw list, command and index in order, reaching each vertex
 * through the command's index and vertex offsets. They read ImGui::GetDrawData, so a frame must
 * have been rendered before they are called.
 */
#include "support/ui_checks.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <span>
#include <thread>
#include <vector>

#include <hb-ot.h>
#include <hb.h>
#include <stb_image_write.h>

namespace kerno::testing {

void in_window(const std::function<void()>& draw) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  // WindowPadding is read when the window begins, so popping it straight after Begin leaves `draw`
  // with the usual style.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("page", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  draw();
  ImGui::End();
}

// Vertices come in index order, so a shared vertex is visited once per use: a quad gives six
// visits for its four vertices. There are none when no frame has been rendered.
template <class Visit>
void each_vertex(Visit&& visit) {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return;
  for (const ImDrawList* list : data->CmdLists)
    for (const ImDrawCmd& command : list->CmdBuffer)
      for (unsigned i = 0; i < command.ElemCount; ++i)
        visit(command, list->VtxBuffer[static_cast<int>(list->IdxBuffer[static_cast<int>(command.IdxOffset + i)] +
                                                        command.VtxOffset)]);
}

std::vector<DrawnVertex> frame_vertices() {
  std::vector<DrawnVertex> vertices;
  each_vertex([&](const ImDrawCmd&, const ImDrawVert& vertex) { vertices.push_back({vertex.pos, vertex.uv, vertex.col}); });
  return vertices;
}

bool frame_uses_colour(ImU32 colour) {
  bool found = false;
  each_vertex([&](const ImDrawCmd&, const ImDrawVert& vertex) { found = found || vertex.col == colour; });
  return found;
}

// The range test is inclusive. The box starts inverted, so the first match sets both corners; with
// no match the sentinels stay and found is false.
VertexBox colour_box(ImU32 colour, ImVec2 min, ImVec2 max) {
  VertexBox box;
  each_vertex([&](const ImDrawCmd&, const ImDrawVert& vertex) {
    if (vertex.col != colour || vertex.pos.x < min.x || vertex.pos.y < min.y || vertex.pos.x > max.x ||
        vertex.pos.y > max.y)
      return;
    box.found = true;
    box.min = ImVec2(std::min(box.min.x, vertex.pos.x), std::min(box.min.y, vertex.pos.y));
    box.max = ImVec2(std::max(box.max.x, vertex.pos.x), std::max(box.max.y, vertex.pos.y));
  });
  return box;
}

// Every command using this texture ID adds to one box, so two images drawn with the same texture
// give a box spanning both.
TextureQuad texture_quad(ImTextureID texture) {
  TextureQuad quad;
  each_vertex([&](const ImDrawCmd& command, const ImDrawVert& vertex) {
    if (command.TexRef.GetTexID() != texture) return;
    quad.found = true;
    quad.min = ImVec2(std::min(quad.min.x, vertex.pos.x), std::min(quad.min.y, vertex.pos.y));
    quad.max = ImVec2(std::max(quad.max.x, vertex.pos.x), std::max(quad.max.y, vertex.pos.y));
    quad.uv_min = ImVec2(std::min(quad.uv_min.x, vertex.uv.x), std::min(quad.uv_min.y, vertex.uv.y));
    quad.uv_max = ImVec2(std::max(quad.uv_max.x, vertex.uv.x), std::max(quad.uv_max.y, vertex.uv.y));
  });
  return quad;
}

std::vector<GlyphQuad> glyph_quads(const ImTextureData* texture) {
  std::vector<GlyphQuad> quads;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || !texture) return quads;
  for (const ImDrawList* list : data->CmdLists)
    for (const ImDrawCmd& command : list->CmdBuffer) {
      // Commands are matched by the texture data pointer of their reference, not by its ID.
      if (command.TexRef._TexData != texture) continue;
      // Six indices a quad: its first vertex is the top left, its third the bottom right.
      for (unsigned i = 0; i + 5 < command.ElemCount; i += 6) {
        auto vertex = [&](unsigned k) -> const ImDrawVert& {
          return list->VtxBuffer[static_cast<int>(list->IdxBuffer[static_cast<int>(command.IdxOffset + i + k)] +
                                                  command.VtxOffset)];
        };
        quads.push_back({vertex(0).pos, vertex(2).pos, vertex(0).uv, vertex(2).uv, vertex(0).col});
      }
    }
  return quads;
}

// Builds throwaway HarfBuzz objects over the shaper's bytes in read-only mode, so the bytes are
// not copied and must stay alive until the blob is destroyed. Only face index 0 is used.
uint32_t nominal_glyph(const TextShaper& shaper, uint16_t face, char32_t c) {
  const std::span<const unsigned char> bytes = shaper.face_bytes(face);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* made = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(made);
  hb_codepoint_t glyph = 0;
  // The return value is not checked, so a character with no mapping leaves the glyph at 0.
  hb_font_get_nominal_glyph(font, c, &glyph);
  hb_font_destroy(font);
  hb_face_destroy(made);
  hb_blob_destroy(blob);
  return glyph;
}

// Makes a new blob, face and font for each glyph, then destroys them in the reverse order of their
// creation.
std::vector<ShapedGlyph> inked_glyphs(const TextShaper& shaper, const ShapedLine& line) {
  std::vector<ShapedGlyph> inked;
  for (const ShapedGlyph& glyph : line.glyphs) {
    const std::span<const unsigned char> bytes = shaper.face_bytes(glyph.face);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_glyph_extents_t extents{};
    // HarfBuzz extents can be negative (height usually is), so the test is for non-zero. A space
    // has zero extents and is left out, as is any glyph whose extents cannot be read.
    if (hb_font_get_glyph_extents(font, glyph.id, &extents) && extents.width != 0 && extents.height != 0)
      inked.push_back(glyph);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  return inked;
}

std::unique_ptr<ImageLoader> offline_loader() {
  // Held through a shared_ptr, so every copy of the factory counts from one counter. It starts at
  // 1, so the first texture made is numbered 1.
  auto next_id = std::make_shared<std::atomic<uint64_t>>(1);
  TextureFactory factory = [next_id](std::string_view, const DecodedImage& image) {
    auto texture = std::make_shared<Texture>();
    texture->id = (*next_id)++;
    texture->width = image.width;
    texture->height = image.height;
    return texture;
  };
  ImageFetch fetch = [](const std::string& address) -> Result<std::string> {
    int width = 0, height = 0;
    if (std::sscanf(address.c_str(), "http://images.test/%dx%d", &width, &height) != 2) return fail("Not found");
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &png, width, height, 4, pixels.data(), width * 4);
    return png;
  };
  return std::make_unique<ImageLoader>(factory, nullptr, fetch);
}

// get starts the request, and each poll lets the loader move finished work on. Any state other
// than Loading counts as settled, failure included. The loop gives up 30 seconds after the start
// on the steady clock and sleeps 2 ms between polls.
bool settle(ImageLoader& loader, const std::string& address) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  loader.get(address);
  while (std::chrono::steady_clock::now() < end) {
    loader.poll();
    const ImageSlot* slot = loader.slot(address);
    if (slot && slot->state != ImageSlot::State::Loading) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace kerno::testing
