#include <qrcodegen.hpp>

#include "cloud/pairing.hpp"

namespace kerno {

std::optional<QrMatrix> make_qr(std::string_view text) {
  using qrcodegen::QrCode;
  using qrcodegen::QrSegment;
  try {
    std::string owned(text);
    // makeSegments reads a C string; a text with a NUL inside goes as bytes.
    std::vector<QrSegment> segments =
        owned.find('\0') == std::string::npos
            ? QrSegment::makeSegments(owned.c_str())
            : std::vector<QrSegment>{QrSegment::makeBytes(std::vector<uint8_t>(owned.begin(), owned.end()))};
    // No boosting of the level: the code stays at Medium, as large as it needs.
    QrCode code = QrCode::encodeSegments(segments, QrCode::Ecc::MEDIUM, QrCode::MIN_VERSION, QrCode::MAX_VERSION,
                                         -1, false);
    QrMatrix matrix;
    matrix.size = code.getSize();
    matrix.modules.resize(static_cast<size_t>(matrix.size) * static_cast<size_t>(matrix.size));
    for (int y = 0; y < matrix.size; ++y) {
      for (int x = 0; x < matrix.size; ++x) {
        matrix.modules[static_cast<size_t>(y) * static_cast<size_t>(matrix.size) + static_cast<size_t>(x)] =
            code.getModule(x, y) ? 1 : 0;
      }
    }
    return matrix;
  } catch (const qrcodegen::data_too_long&) {
    return std::nullopt;
  }
}

}  // namespace kerno
