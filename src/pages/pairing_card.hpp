#pragma once
// The card for receiving a playlist from a phone: the QR code of the phone
// page, its address, and this computer's code and PIN. While it is drawn it
// asks the pairing service for news every 4 seconds.

#include "app/app.hpp"
#include "app/page_intents.hpp"

namespace kerno {

void pairing_card(App& app, PageIntents& intents);

}  // namespace kerno
