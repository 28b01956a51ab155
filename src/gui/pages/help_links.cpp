#include "pages/help_links.hpp"

#include <imgui.h>

#include "cloud/vendor.hpp"
#include "net/address.hpp"
#include "pages/page_parts.hpp"
#include "theme/icons.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// Keeps the next link on the row when it fits, else starts a new row.
void next_in_row(std::string_view text) {
  // The link is first placed on the same line, 10 pixels on. It is measured at kBodySize, and if
  // the space left is narrower, the line is broken instead.
  ImGui::SameLine(0.0f, 10.0f);
  if (ImGui::GetContentRegionAvail().x < text_size(text, kBodySize).x) ImGui::NewLine();
}

}  // namespace

std::string contact_email() { return "support@" + url_host_name(vendor_base_url()); }

void help_links(Intents& intents) {
  const std::string site(vendor_base_url());
  const std::string email = contact_email();
  std::string_view shown_site = site;
  if (shown_site.starts_with("https://")) shown_site.remove_prefix(8);

  const std::string mail_text = std::string("✉  "_ui) + email;
  // Prefixing "mailto:" hands the address to the mail handler instead of a browser.
  if (hyperlink(mail_text)) intents.push(ask::OpenWebPage{"mailto:" + email});
  mark_item("help-mail");
  const std::string site_text = std::string("🌐  "_ui) + std::string(shown_site);
  // The first link gets no row check; it starts wherever the caller's cursor is.
  next_in_row(site_text);
  if (hyperlink(site_text)) intents.push(ask::OpenWebPage{site});
  mark_item("help-site");
  const std::string guide_text("📖  Setup guide"_ui);
  next_in_row(guide_text);
  if (hyperlink(guide_text)) intents.push(ask::OpenWebPage{site + "/download"});
  mark_item("help-guide");
}

}  // namespace kerno
