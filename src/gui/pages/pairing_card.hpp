#pragma once
// The card for receiving a playlist from a phone: the QR code of the phone
// page, its address, and this computer's code and PIN. While it is drawn it
// asks the pairing service for news every 4 seconds.

#include "app/app.hpp"
#include "app/intents.hpp"

namespace kerno {

// Where it shows: the welcome page has a link field above it, the settings page none.
enum class PairingCardPlace : bool { WelcomePage, SettingsPage };
void pairing_card(const App& app, PairingCardPlace place, Intents& intents);

}  // namespace kerno
