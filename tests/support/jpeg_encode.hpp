#pragma once
// JPEG files made at test and benchmark time with libjpeg (nothing binary is
// kept in the tree). Header only: the benchmarks use it without the test
// support library.

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace kerno::testing {

// `rgb`: width × height × 3 bytes. Quality 85; 4:2:0 unless `full_chroma`
// (4:4:4); baseline unless `progressive` (the encoder's usual script) or a
// `script` of scans is given.
inline std::string encode_rgb_jpeg(const std::vector<uint8_t>& rgb, int width, int height, bool full_chroma,
                                   bool progressive, const std::vector<jpeg_scan_info>& script = {}) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&info, &out, &out_size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  if (full_chroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (!script.empty()) {
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  } else if (progressive) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), out_size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

}  // namespace kerno::testing
