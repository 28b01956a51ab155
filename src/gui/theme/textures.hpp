#pragma once
// GUI textures made from decoded pixels (interface thread, OpenGL context
// current), and the brand images.

#include <cstdint>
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

using TextureUpload = TextureHandle (*)(int width, int height, const std::uint8_t* rgba);
BrandTextures load_brand_textures(TextureUpload upload = upload_texture);

}  // namespace kerno
