#pragma once
// GUI textures made from decoded pixels (interface thread, OpenGL context
// current), and the brand images.

#include <cstdint>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "images/image_loader.hpp"

namespace kerno {

// A texture of straight-alpha RGBA pixels, filtered linearly, edges clamped,
// no mipmaps; freed when the last handle goes. Null when OpenGL refuses.
TextureHandle upload_texture(int width, int height, const std::uint8_t* rgba);
TextureHandle make_gl_texture(std::string_view name, const DecodedImage& image);

inline ImTextureID texture_id(const Texture& texture) { return static_cast<ImTextureID>(texture.id); }

// The brand mark alone (sidebar header) and with the wordmark (welcome page);
// each absent when its image does not decode.
struct BrandTextures {
  TextureHandle logo;
  TextureHandle icon;
};

struct BrandImages {
  std::optional<DecodedImage> logo;
  std::optional<DecodedImage> icon;
};
// Any thread: main decodes them on a thread of their own while the window is made.
BrandImages decode_brand_images();

using TextureUpload = TextureHandle (*)(int width, int height, const std::uint8_t* rgba);
BrandTextures upload_brand_textures(const BrandImages& images, TextureUpload upload = upload_texture);

}  // namespace kerno
