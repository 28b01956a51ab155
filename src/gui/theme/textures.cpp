/*
 * Uploads RGBA pixels as OpenGL textures and returns shared handles; when the last handle goes,
 * its destructor deletes the GL texture. Brand images are decoded from the program's assets in one
 * step and uploaded in another, through the upload function the caller passes in.
 */
#include "theme/textures.hpp"

#include <GL/gl.h>

#include "images/image_decode.hpp"
#include "theme/assets.hpp"

namespace kerno {
namespace {

struct GlTexture final : Texture {
  ~GlTexture() override {
    const auto name = static_cast<GLuint>(id);
    glDeleteTextures(1, &name);
  }
};

// A logo or icon that failed to decode gives a null handle, and nothing is uploaded.
TextureHandle brand_texture(const std::optional<DecodedImage>& image, TextureUpload upload) {
  if (!image) return nullptr;
  return upload(image->width, image->height, image->pixels.data());
}

}  // namespace

TextureHandle upload_texture(int width, int height, const std::uint8_t* rgba) {
  // A zero or negative size or missing pixels return null before any GL call.
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return nullptr;
  // The current 2D binding is saved and restored after the upload, so the caller's bound texture
  // stays bound.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  auto texture = std::make_shared<GlTexture>();
  texture->id = name;
  texture->width = width;
  texture->height = height;
  return texture;
}

// The name argument is not used.
TextureHandle make_gl_texture(std::string_view, const DecodedImage& image) {
  return upload_texture(image.width, image.height, image.pixels.data());
}

BrandImages decode_brand_images() {
  return BrandImages{decode_image(assets::brand_logo_png()), decode_image(assets::brand_icon_png())};
}

BrandTextures upload_brand_textures(const BrandImages& images, TextureUpload upload) {
  return BrandTextures{brand_texture(images.logo, upload), brand_texture(images.icon, upload)};
}

}  // namespace kerno
