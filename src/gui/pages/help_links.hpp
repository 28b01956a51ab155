#pragma once
// The three help links (e-mail, web site, setup guide), in the caller's
// row; they wrap to the next line when the row is full.

#include <string>

#include "app/intents.hpp"

namespace kerno {

void help_links(Intents& intents);
// The support address the e-mail link writes to.
std::string contact_email();

}  // namespace kerno
