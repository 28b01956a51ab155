/*
 * Builds a Store holding playlists 1 and 2 and hands it to the harness, keeping the App.
 */
#include "support/two_playlist_app.hpp"

namespace kerno::testing {

TwoPlaylistApp::TwoPlaylistApp() {
  Store store;
  store.playlists = {xtream_playlist(1, "http://127.0.0.1:9"), xtream_playlist(2, "http://127.0.0.1:9")};
  app = harness.start(store);
}

}  // namespace kerno::testing
