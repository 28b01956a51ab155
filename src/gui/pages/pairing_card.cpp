/*
 * Draws the card for pairing a phone: a fixed square on the left holding the QR code or a still
 * placeholder, and a text group on the right. Each call pushes PairingCardShown. With a device in
 * the store, the square shows app.pairing_qr's matrix and the text shows copyable code and PIN
 * boxes; without one, it shows the address being contacted and a waiting note. Clicking a box
 * pushes a CopyText intent.
 */
#include "pages/pairing_card.hpp"

#include <imgui.h>

#include "app/playlist_texts.hpp"
#include "pages/page_parts.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "util/test_report.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/painting.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// Side of the square in px, used for both the QR code and the placeholder.
constexpr float kQrSide = 150.0f;

// Where the code will be: the outline of a QR code's three corner marks.
// Nothing in it moves (with no network the card may wait for minutes, and
// an animation would keep the window drawing the whole time), so nothing
// looks stuck either; the text beside it says what is going on.
void waiting_box(ImVec2 at) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(at, ImVec2(at.x + kQrSide, at.y + kQrSide), palette::SURFACE_RAISED, 10.0f);
  // Example: mark corners sit at +22 and at 150-22-30 = 98, and each inner filled square is inset
  // 9 px, leaving 12 px.
  constexpr float kInset = 22.0f, kMark = 30.0f;
  constexpr ImU32 kMarkColour = palette::rgb(122, 131, 174, 110);  // the muted text, faded
  const ImVec2 corners[] = {ImVec2(at.x + kInset, at.y + kInset), ImVec2(at.x + kQrSide - kInset - kMark, at.y + kInset),
                            ImVec2(at.x + kInset, at.y + kQrSide - kInset - kMark)};
  for (const ImVec2& corner : corners) {
    painter->AddRect(corner, ImVec2(corner.x + kMark, corner.y + kMark), kMarkColour, 4.0f, 0, 3.0f);
    painter->AddRectFilled(ImVec2(corner.x + 9.0f, corner.y + 9.0f), ImVec2(corner.x + kMark - 9.0f, corner.y + kMark - 9.0f),
                           kMarkColour, 2.0f);
  }
}

void pairing_qr_square(const App& app, const std::optional<Device>& device) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Reserves the square in the layout; painting then uses the saved position.
  ImGui::Dummy(ImVec2(kQrSide, kQrSide));
  mark_item("pairing-qr");
  // With no device, or when pairing_qr gives null, the placeholder is drawn.
  const QrMatrix* matrix = device ? app.pairing_qr(*device) : nullptr;
  if (matrix) {
    paint_qr_code(ImGui::GetWindowDrawList(), at, ImVec2(at.x + kQrSide, at.y + kQrSide), matrix->size,
                  matrix->modules);
  } else {
    waiting_box(at);
  }
}

void pairing_code_boxes(const Device& device, Intents& intents) {
  StyleVars vars;
  // Only the gap between the two boxes widens; vertical spacing stays.
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(12.0f, ImGui::GetStyle().ItemSpacing.y));
  ImGui::PushID("code");
  const bool code_clicked = copyable_code("TV CODE", format_device_code(device.code));
  mark_item("pairing-code");
  ImGui::PopID();
  ImGui::SameLine();
  ImGui::PushID("pin");
  const bool pin_clicked = copyable_code("PIN", device.pin);
  mark_item("pairing-pin");
  ImGui::PopID();
  vars.pop();
  // Copies the raw code, not the formatted text shown in the box.
  if (code_clicked) intents.push(ask::CopyText{device.code, "Code copied"});
  if (pin_clicked) intents.push(ask::CopyText{device.pin, "PIN copied"});
}

void pairing_text(const App& app, const std::optional<Device>& device, const std::string& shown, PairingCardPlace place,
                  Intents& intents) {
  ImGui::BeginGroup();
  label("Send a playlist from your phone", 17.0f, palette::TEXT, bold_family());
  gap(2.0f);
  if (device) {
    label("Scan the code with your phone, or go to " + shown + " and enter:", kBodySize, palette::TEXT_MUTED,
          FontFace::Regular, TextWrap::AtWidth);
    gap(8.0f);
    pairing_code_boxes(*device, intents);
    gap(6.0f);
    label("The playlist appears here by itself a few seconds after you send it. This code is permanent for this "
          "computer.",
          12.5f, palette::TEXT_DIM, FontFace::Regular, TextWrap::AtWidth);
  } else {
    label("Getting this computer's code from " + shown + "\xE2\x80\xA6", kBodySize, palette::TEXT_MUTED,
          FontFace::Regular, TextWrap::AtWidth);
    // The note depends on whether the device sync failed and whether the card is on the welcome
    // page.
    const std::string note = pairing_waiting_note(app.device_sync_failed, place == PairingCardPlace::WelcomePage);
    label(note, 12.5f, palette::TEXT_DIM, FontFace::Regular, TextWrap::AtWidth);
    test_report::state("pairing-note", note);
  }
  ImGui::EndGroup();
}

}  // namespace

void pairing_card(const App& app, PairingCardPlace place, Intents& intents) {
  intents.push(ask::PairingCardShown{});
  const std::optional<Device> device = app.store.device;
  const std::string shown = pairing_page_text(app.env().service_base);
  // Width is left at 0, so the card takes the full available width.
  framed_card(CardLook{palette::SURFACE, palette::BORDER, 14.0f, 20.0f}, [&] {
    pairing_qr_square(app, device);
    ImGui::SameLine(0.0f, 18.0f);
    pairing_text(app, device, shown, place, intents);
  });
  mark_item("pairing-card");
}

}  // namespace kerno
