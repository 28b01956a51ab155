// The page a library without playlists shows: what Kerno is, the two ways
// to add a playlist, the phone pairing card, the player's state and help.

#include <algorithm>
#include <cmath>

#include "app/playlist_texts.hpp"
#include "pages/help_links.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "pages/pairing_card.hpp"
#include "pages/player_status_card.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// Two choice cards plus the gap between them make the column width. The pairing, status and help
// cards below are centred at that same width, so all four blocks line up.
constexpr float kChoiceWidth = 300.0f;
constexpr float kChoiceGap = 18.0f;
constexpr float kColumnWidth = 2.0f * kChoiceWidth + kChoiceGap;  // 618

void brand(const BrandTextures& textures) {
  // A logo with zero height would divide by zero in the aspect ratio, so that case falls back to
  // the text name, as a missing logo does.
  if (textures.logo && textures.logo->height > 0) {
    const float height = 190.0f;
    // The width keeps the logo's aspect ratio at the fixed 190 height: a 400 × 200 logo is drawn
    // 380 wide.
    const float width = height * static_cast<float>(textures.logo->width) / static_cast<float>(textures.logo->height);
    centre_next(width);
    ImGui::Image(texture_id(*textures.logo), ImVec2(width, height));
  } else {
    centred_label("Kerno", 36.0f, palette::TEXT, bold_family());
  }
}

void welcome_choices(Intents& intents) {
  // Left padding that centres the two-card row: with 800 available, (800 − 618) / 2 = 91 is passed
  // through round_to_32th. A region narrower than 618 gives 0, so the row starts at the left edge.
  const float lead = round_to_32th(std::max((ImGui::GetContentRegionAvail().x - kColumnWidth) * 0.5f, 0.0f));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + lead);
  // If both cards reported a click, the login card, checked second, would overwrite the link
  // choice.
  std::optional<SourceKind> chosen;
  // The ID scopes keep widgets inside the two choice_card calls from sharing IDs.
  ImGui::PushID("paste");
  if (choice_card(kChoiceWidth, "📋"_ui, "Paste your link",
                  "An M3U link or an Xtream get.php link from your provider."))
    chosen = SourceKind::Link;
  mark_item("welcome-link");
  ImGui::PopID();
  ImGui::SameLine(0.0f, kChoiceGap);
  ImGui::PushID("login");
  if (choice_card(kChoiceWidth, "🔑"_ui, "Log in", "Server address, username and password from your provider."))
    chosen = SourceKind::Login;
  mark_item("welcome-login");
  ImGui::PopID();
  // "Log in" opens the tab with the server, username and password fields it names.
  if (chosen) intents.push(ask::NewPlaylist{*chosen});
}

void welcome_help_text(const char* title, Intents& intents) {
  // The body lambda runs inside the framed card, so its title, text and links are laid out within
  // the frame.
  framed_card(CardLook{palette::SURFACE, palette::BORDER, 12.0f, 16.0f}, [&] {
    label(title, kBodySize, palette::TEXT, bold_family());
    label("Kerno is a player and doesn't include channels. Use the playlist from your provider.", 13.0f,
          palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth);
    gap(4.0f);
    help_links(intents);
  });
}

}  // namespace

// Lays the page out top to bottom in one pass. App is only read; every action goes out through
// intents.
void welcome_page(const App& app, const BrandTextures& textures, Intents& intents) {
  gap(24.0f);
  brand(textures);
  gap(10.0f);
  centred_label("The player for the playlists you already have.", 22.0f, palette::ACCENT_SOFT, bold_family());
  gap(4.0f);
  centred_label("Live TV, films and series from your own M3U or Xtream playlist.", 15.0f, palette::TEXT_MUTED);
  centred_label("Add the playlist from your provider to start watching.", 15.0f, palette::TEXT_MUTED);
  gap(26.0f);
  welcome_choices(intents);
  gap(18.0f);
  centred_area(kColumnWidth, [&] { pairing_card(app, PairingCardPlace::WelcomePage, intents); });
  gap(18.0f);
  centred_area(kColumnWidth, [&] { player_status_card(app, StatusCardShown::Always, intents); });
  gap(14.0f);
  centred_area(kColumnWidth, [&] { welcome_help_text("Need help?", intents); });
  gap(24.0f);
}

}  // namespace kerno
