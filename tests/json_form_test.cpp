/*
 * Pins down the JSON form of the library store and the catalogue cache, in both directions. On the
 * writing side it checks the exact bytes: compact and pretty layout, string escaping and how whole
 * numbers in settings are written. On the reading side it lists the texts each deserializer
 * accepts or refuses, from single items up to whole documents. It also checks that the one-pass
 * cache reader agrees with the tree reader, that catalogues and stores round-trip byte for byte,
 * and where the read items' text ends up in memory. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/json_form.hpp"
#include "platform/memory.hpp"
#include "store/library.hpp"

namespace kerno {
namespace {

// Forwards to read_document. `read` turns the root JsonValue into a Result<T>, so each test gives
// only the text and the deserializer for its type.
template <class T, class Read>
Result<T> read_text_as(std::string_view text, Read read) {
  return read_document<T>(text, read);
}

// Reads one item through the tree reader; the cache reader is checked against it in
// ItemReadingRules.
Result<Item> parse_item(std::string_view text) {
  return read_text_as<Item>(text, [](JsonValue v) { return deserialize_item(v); });
}

Result<Source> parse_source(std::string_view text) {
  return read_text_as<Source>(text, [](JsonValue v) { return deserialize_source(v); });
}

// The exact text store_to_json gives a default Store. Members come in a fixed order with two-space
// indents, and there is no newline at the end. volume and sub_scale keep a point even when whole.
// StoreReadingRules also expects this text back from a store whose members were all unknown.
constexpr const char* kDefaultLibrary = R"({
  "playlists": [],
  "active": null,
  "favorites": [],
  "recent": [],
  "settings": {
    "player": "Auto",
    "custom_player": "",
    "auto_refresh": true,
    "volume": 100.0,
    "sub_lang": "",
    "subs_off": false,
    "audio_lang": "",
    "sub_scale": 1.0,
    "live_ts_only": false
  },
  "next_id": 0,
  "device_secret": "",
  "device": null,
  "remote_applied_at": 0
})";

TEST(JsonForm, DefaultLibraryIsWrittenByteForByte) { EXPECT_EQ(store_to_json(Store{}), kDefaultLibrary); }

// In compact form every member is written even when empty or null, in a fixed order, with no space
// after colons or commas. That is twelve members, ending with number.
TEST(JsonForm, CompactLiveItemHasTwelveMembersAndNoWhiteSpace) {
  Item item = make_item({.key = "live:1", .kind = ItemKind::Live, .name = "BBC One", .number = 7});
  std::string out;
  JsonWriter w(out, JsonStyle::Compact);
  write_item(w, item);
  EXPECT_EQ(out,
            R"({"key":"live:1","kind":"Live","name":"BBC One","logo":"","group":"","url":"","stream_id":null,)"
            R"("series_id":null,"rating":"","year":"","plot":"","number":7})");
}

// Depth 3 puts members at (3+1)*2 = 8 spaces and the closing brace at 3*2 = 6. The opening brace
// gets no indent, since the caller has already placed it after a key or in an array.
TEST(JsonForm, PrettyItemAtDepthThreeIndentsEightAndClosesAtSix) {
  Item item = make_item({.key = "movie:9", .kind = ItemKind::Movie, .name = "Film", .stream_id = 9, .number = 0});
  std::string out;
  JsonWriter w(out, JsonStyle::Pretty, 3);
  write_item(w, item);
  EXPECT_EQ(out,
            "{\n"
            "        \"key\": \"movie:9\",\n"
            "        \"kind\": \"Movie\",\n"
            "        \"name\": \"Film\",\n"
            "        \"logo\": \"\",\n"
            "        \"group\": \"\",\n"
            "        \"url\": \"\",\n"
            "        \"stream_id\": 9,\n"
            "        \"series_id\": null,\n"
            "        \"rating\": \"\",\n"
            "        \"year\": \"\",\n"
            "        \"plot\": \"\",\n"
            "        \"number\": 0\n"
            "      }");
}

TEST(JsonForm, StringsEscapeOnlyQuotesBackslashAndControls) {
  std::string out;
  append_json_string(out, "a\"b\\c\b\t\n\f\r\x01\x1f\x7f/é🎬");
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001f\x7f/é🎬\"");
}

// A whole volume of 80 is written as 80.0 so it reads back as a floating value; 1.25 is written as
// it is.
TEST(JsonForm, NumbersInSettingsKeepAPointWhenWhole) {
  Store store;
  store.settings.volume = 80;
  store.settings.sub_scale = 1.25;
  std::string text = store_to_json(store);
  EXPECT_NE(text.find("\"volume\": 80.0,"), std::string::npos);
  EXPECT_NE(text.find("\"sub_scale\": 1.25,"), std::string::npos);
}

// The expected text shows playlist objects at four spaces, their members at six and the source and
// account members at eight. The source's "type" tag comes first. The second playlist has no
// account, so "account": null must appear somewhere.
TEST(JsonForm, PlaylistSourceAndAccountArePretty) {
  Store store;
  store.playlists.push_back(Playlist{.id = 1,
                                     .name = "Home",
                                     .source = XtreamSource{"http://tv.example:8080", "u", "p"},
                                     .added_at = 5,
                                     .account = Account{"Active", std::nullopt, "2", "0"}});
  store.playlists.push_back(Playlist{.id = 2, .name = "File", .source = M3uFileSource{"/x.m3u"}});
  std::string text = store_to_json(store);
  EXPECT_NE(text.find("    {\n      \"id\": 1,\n      \"name\": \"Home\",\n      \"source\": {\n"
                      "        \"type\": \"Xtream\",\n        \"server\": \"http://tv.example:8080\",\n"
                      "        \"username\": \"u\",\n        \"password\": \"p\"\n      },\n"
                      "      \"added_at\": 5,\n      \"account\": {\n        \"status\": \"Active\",\n"
                      "        \"expires\": null,\n        \"max_connections\": \"2\",\n"
                      "        \"active_connections\": \"0\"\n      }\n    },"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"account\": null"), std::string::npos);
}

// One item text and whether reading it should succeed.
struct ItemCase {
  const char* json;
  bool reads;
};

TEST(JsonForm, ItemReadingRules) {
  const ItemCase cases[] = {
      {R"({"key": "k", "kind": "Live", "name": "n"})", true},
      {R"({"key": "k", "kind": "Live"})", false},
      {R"(["k", "Movie", "n"])", true},
      {R"(["k", "Movie"])", false},
      {R"(["k","Movie","n","","","",null,null,"","","",0,1])", false},
      {R"({"key": "k", "kind": {"Series": null}, "name": "n"})", true},
      {R"({"key": "k", "kind": "series", "name": "n"})", false},
      {R"({"key": "k", "kind": 2, "name": "n"})", false},
      {R"({"key": "k", "kind": {"Series": 1}, "name": "n"})", false},
      {R"({"key": "k", "kind": {"Series": null, "Live": null}, "name": "n"})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "number": 5.0})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "number": 1e3})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "number": "5"})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "number": -1})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "number": 4294967296})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "number": 4294967295})", true},
      {R"({"key": "k", "kind": "Live", "name": "n", "stream_id": 18446744073709551615})", true},
      {R"({"key": "k", "kind": "Live", "name": "n", "stream_id": null})", true},
      {R"({"key": "k", "kind": "Live", "name": "n", "logo": null})", false},
      {R"({"key": "k", "kind": "Live", "name": "n", "extra": [1, {"a": 2}]})", true},
      {R"({"key": "k", "key": "k2", "kind": "Live", "name": "n"})", false},
      {R"({"k\u0065y": "k", "kind": "Live", "name": "n"})", true},
      {R"({"Key": "k", "kind": "Live", "name": "n"})", false},
      {R"("k")", false},
      {R"(null)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_item(c.json).ok(), c.reads) << c.json;
    // A cache's items follow the same rules.
    std::string cache = R"({"live":[[)" + std::string(c.json) + R"(],[],[]],"movies":[[],[],[]],"series":[[],[],[]]})";
    EXPECT_EQ(parse_catalog(cache).ok(), c.reads) << cache;
  }
}

// Members left out take defaults: empty strings, no ids and number 0. search_name is filled in
// while reading, as the lower-cased name ("BIG NAME" gives "big name").
TEST(JsonForm, ItemDefaultsAndSearchNameAfterRead) {
  auto item = parse_item(R"({"name": "BIG NAME", "kind": "Movie", "key": "k"})");
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item->kind(), ItemKind::Movie);
  EXPECT_EQ(item->logo(), "");
  EXPECT_EQ(item->stream_id(), std::nullopt);
  EXPECT_EQ(item->series_id(), std::nullopt);
  EXPECT_EQ(item->number(), 0u);
  EXPECT_EQ(item->search_name(), "big name");
}

// The "type" tag may come anywhere among the members and is case-sensitive. Members the type
// doesn't use are ignored, as url is for M3uFile. The array form is the tag followed by exactly
// that type's fields, so ["M3uFile"] and ["M3uFile", "a", "b"] both fail.
TEST(JsonForm, SourceReadingRules) {
  auto xtream = parse_source(R"({"server": "s", "password": "p", "type": "Xtream", "username": "u"})");
  ASSERT_TRUE(xtream.ok());
  EXPECT_EQ(std::get<XtreamSource>(*xtream), (XtreamSource{"s", "u", "p"}));
  auto file = parse_source(R"({"type": "M3uFile", "path": "p", "url": "u"})");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(std::get<M3uFileSource>(*file).path, "p");
  auto array = parse_source(R"(["M3uFile", "p"])");
  ASSERT_TRUE(array.ok());
  EXPECT_EQ(std::get<M3uFileSource>(*array).path, "p");

  // Each fails for one reason: a lower-case tag, a missing or null url, no tag at all, a repeated
  // member, a number as tag, the wrong array length, or a root that is neither object nor array.
  const char* failing[] = {
      R"({"server": "s", "password": "p", "type": "xtream", "username": "u"})",
      R"({"type": "M3uUrl"})",
      R"({"url": "u"})",
      R"({"type": "M3uUrl", "type": "M3uUrl", "url": "u"})",
      R"({"type": "M3uUrl", "url": "u", "url": "v"})",
      R"({"type": "M3uUrl", "url": null})",
      R"({"type": 1, "url": "u"})",
      R"(["M3uFile"])",
      R"(["M3uFile", "a", "b"])",
      R"([])",
      R"("M3uFile")",
  };
  for (const char* text : failing) EXPECT_FALSE(parse_source(text).ok()) << text;
}

// A playlist without added_at or account reads as 0 and no account. Account counts must be
// strings, so a numeric max_connections fails. A saved entry needs "at" and a non-negative integer
// playlist. A device object with only "code" fails while the two-entry array reads. A section
// needs counts and a non-null items. A catalogue without fetched_at gets 0.
TEST(JsonForm, RecordDefaultsAndArrayForms) {
  auto playlist = read_text_as<Playlist>(R"({"id": 3, "name": "n", "source": ["M3uUrl", "http://x"]})",
                                         [](JsonValue v) { return deserialize_playlist(v); });
  ASSERT_TRUE(playlist.ok());
  EXPECT_EQ(playlist->added_at, 0);
  EXPECT_EQ(playlist->account, std::nullopt);

  auto account = [](std::string_view text) {
    return read_text_as<Account>(text, [](JsonValue v) { return deserialize_account(v); });
  };
  EXPECT_TRUE(account(R"({"status": "Active", "max_connections": "1", "active_connections": "0"})").ok());
  EXPECT_TRUE(account(R"(["Active", null, "1", "0"])").ok());
  EXPECT_FALSE(account(R"(["Active"])").ok());
  EXPECT_FALSE(account(R"({"status": "Active", "max_connections": 1, "active_connections": "0"})").ok());

  auto saved = [](std::string_view text) {
    return read_text_as<Saved>(text, [](JsonValue v) { return deserialize_saved(v); });
  };
  auto without_subtitle = saved(R"({"playlist": 1, "item": ["k", "Live", "n"], "at": 5})");
  ASSERT_TRUE(without_subtitle.ok());
  EXPECT_EQ(without_subtitle->subtitle, "");
  EXPECT_FALSE(saved(R"({"playlist": 1, "item": ["k", "Live", "n"]})").ok());
  EXPECT_FALSE(saved(R"({"playlist": -1, "item": ["k", "Live", "n"], "at": 5})").ok());
  EXPECT_FALSE(saved(R"({"playlist": "1", "item": ["k", "Live", "n"], "at": 5})").ok());

  auto device = [](std::string_view text) {
    return read_text_as<Device>(text, [](JsonValue v) { return deserialize_device(v); });
  };
  EXPECT_FALSE(device(R"({"code": "c"})").ok());
  EXPECT_TRUE(device(R"(["c", "p"])").ok());

  auto section = [](std::string_view text) {
    return read_text_as<Section>(text, [](JsonValue v) { return deserialize_section(v); });
  };
  EXPECT_FALSE(section(R"({"items": [], "groups": []})").ok());
  EXPECT_FALSE(section(R"({"items": null, "groups": [], "counts": []})").ok());

  auto catalog = parse_catalog(R"({"live": [[], [], []], "movies": [[], [], []], "series": [[], [], []]})");
  ASSERT_TRUE(catalog.ok());
  EXPECT_EQ(catalog->fetched_at, 0);
}

// Every store member is optional, and both {} and [] read. settings may be an empty object but not
// null. next_id and active must be non-negative integers. The player tag is case-sensitive in
// either the string or the one-member-object form. volume and sub_scale take exponent and integer
// forms such as 1e1 and 2. Unknown members are skipped at any depth.
TEST(JsonForm, StoreReadingRules) {
  struct Case {
    const char* json;
    bool reads;
  } cases[] = {
      {"{}", true},
      {"[]", true},
      {R"({"settings": {}})", true},
      {R"({"settings": null})", false},
      {R"({"next_id": "1"})", false},
      {R"({"next_id": -1})", false},
      {R"({"active": -1})", false},
      {R"({"active": null, "device": null})", true},
      {R"({"settings": {"player": "vlc"}})", false},
      {R"({"settings": {"player": {"Mpv": null}}})", true},
      {R"({"settings": {"player": "Mpv", "player": "Vlc"}})", false},
      {R"({"settings": {"volume": 1e1, "sub_scale": 2}})", true},
      {R"({"unknown": {"deep": [1, 2]}, "settings": {"other": true}})", true},
      {R"({"playlists": [{"id": 1, "name": "n", "source": {"type": "Xtream", "server": "s", "username": "u"}}]})",
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_store(c.json).ok(), c.reads) << c.json;

  // An empty settings object and a missing one both give default settings, and {} gives a Store
  // equal to a default one.
  auto empty_settings = parse_store(R"({"settings": {}})");
  auto no_settings = parse_store("{}");
  ASSERT_TRUE(empty_settings.ok() && no_settings.ok());
  EXPECT_EQ(empty_settings->settings, Settings{});
  EXPECT_EQ(no_settings->settings, Settings{});
  EXPECT_EQ(*no_settings, Store{});

  auto mpv = parse_store(R"({"settings": {"player": {"Mpv": null}, "volume": 80}})");
  ASSERT_TRUE(mpv.ok());
  EXPECT_EQ(mpv->settings.player, PlayerChoice::Mpv);
  EXPECT_EQ(mpv->settings.volume, 80.0);
  EXPECT_NE(store_to_json(*mpv).find("\"volume\": 80.0"), std::string::npos);

  // Unknown members are dropped, not kept, so writing back gives exactly the default text.
  auto unknown = parse_store(R"({"zzz": 1, "settings": {"yyy": 2}})");
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(store_to_json(*unknown), kDefaultLibrary);
}

// Out-of-range settings are clamped rather than refused: 1e300 becomes kMaxVolume and -7 becomes
// kMinSubScale.
TEST(JsonForm, OutOfRangeSettingsAreKeptWithinRange) {
  auto store = parse_store(R"({"settings": {"volume": 1e300, "sub_scale": -7}})");
  ASSERT_TRUE(store.ok());
  EXPECT_EQ(store->settings.volume, Settings::kMaxVolume);
  EXPECT_EQ(store->settings.sub_scale, Settings::kMinSubScale);
}

// Whitespace around the root is allowed. Trailing text fails, as do a second value, a byte-order
// mark, comments and a trailing comma. A lone surrogate escape and invalid UTF-8 in a string also
// fail.
TEST(JsonForm, DocumentRules) {
  const std::string catalog = R"({"live":[[],[],[]],"movies":[[],[],[]],"series":[[],[],[]],"fetched_at":7})";
  EXPECT_TRUE(parse_catalog(catalog).ok());
  EXPECT_TRUE(parse_catalog(" \t\r\n" + catalog + "\n").ok());
  EXPECT_FALSE(parse_catalog(catalog + "x").ok());
  EXPECT_FALSE(parse_catalog(catalog + "{}").ok());
  EXPECT_FALSE(parse_catalog("\xEF\xBB\xBF" + catalog).ok());
  EXPECT_FALSE(parse_store("{} // comment").ok());
  EXPECT_FALSE(parse_store(R"({"device_secret": "\ud800"})").ok());
  EXPECT_FALSE(parse_store("{\"device_secret\": \"\xff\"}").ok());
  EXPECT_FALSE(parse_store(R"({"playlists": [],})").ok());

  // 127 nested levels read; 128 are refused. The extra arrays sit in an
  // unknown member, which is skipped whatever it holds.
  auto nested = [](int levels) {
    // The object is one level and "x" holds levels-1 nested arrays, so nested(3) is {"x":[[]]},
    // three levels in all.
    return "{\"x\":" + std::string(static_cast<size_t>(levels - 1), '[') + std::string(static_cast<size_t>(levels - 1), ']') + "}";
  };
  EXPECT_TRUE(parse_store(nested(127)).ok());
  EXPECT_FALSE(parse_store(nested(128)).ok());
  // Puts the catalogue's members, without its braces, just before the final brace of
  // nested(levels). The cache reader then meets the same deep unknown member next to real
  // sections, and must keep the same 127-level limit.
  auto nested_catalog = [&](int levels) { return nested(levels).insert(nested(levels).size() - 1, "," + catalog.substr(1, catalog.size() - 2)); };
  EXPECT_TRUE(parse_catalog(nested_catalog(127)).ok());
  EXPECT_FALSE(parse_catalog(nested_catalog(128)).ok());
  EXPECT_FALSE(parse_catalog(catalog + "]").ok());
  EXPECT_FALSE(parse_catalog(catalog + ",{}").ok());
  EXPECT_FALSE(parse_catalog("").ok());
  EXPECT_FALSE(parse_catalog(" ").ok());
}

// The cache reader reads in one pass; the tree reader is the reference for
// what it accepts and what it reads.
TEST(JsonForm, CacheReaderAgreesWithTheTreeReader) {
  const std::string item = R"({"key":"k","kind":"Live","name":"N\u00e9 \"q\"","stream_id":5,"number":1})";
  auto cache = [&](const std::string& extra) {
    return R"({"live":[[)" + item + R"(],["g"],[1]],"movies":[[],[],[]],"series":[[],[],[]],"fetched_at":7)" + extra + "}";
  };
  const std::string documents[] = {
      cache(""),
      cache(R"(,"x":[true,false,null,-1.5e-3,{"a":"\ud83d\ude00"}])"),
      cache(R"(,"x":[1,,2])"),
      cache(R"(,"x":[01])"),
      cache(R"(,"x":[tru])"),
      cache(R"(,"x":nul)"),
      cache(R"(,"x":"a\qb")"),
      cache(R"(,"x":{"k\udc00":1})"),
      cache(R"(,"x":18446744073709551616)"),
      cache(R"(,"x":1e400)"),
      cache(R"(,"x":"\u0000")"),
      cache(R"(,"fetch\u0065d_at":8)"),
      cache(R"(,"fetched_at":-0)"),
      cache(R"(,"x" 1)"),
      cache(R"(,"playlist_id":7,"source_sha256":"ab")"),
      cache(R"(,"x":1 "y":2)"),
      R"({"live":{"items":[["k","Live","n","l","g","u",18446744073709551615,null,"r","y","p",4294967295]],"groups":[],"counts":[]},"movies":[[],[],[]],"series":[[],[],[]]})",
      R"({"live":[[["k","Live","n",null]],[],[]],"movies":[[],[],[]],"series":[[],[],[]]})",
      R"({"live":[[],[],[]],"movies":[[],[],[]],"series":[[],[],[]],"fetched_at":9223372036854775808})",
      R"({"live":[[],[],[]],"movies":[[],[],[]],"series":[[],[],[]],"fetched_at":1.0})",
      R"({"live":[[],[],[0]],"movies":[[],[],[]],"series":[[],[],[]]})",
      R"({"live":[[],[],[-1]],"movies":[[],[],[]],"series":[[],[],[]]})",
      R"([[[],[],[]],[[],[],[]],[[],[],[]],3])",
      R"([[[],[],[]],[[],[],[]],[[],[],[]],3,4])",
      R"([[[],[],[]],[[],[],[]]])",
      "[]",
      "7",
      R"("x")",
  };
  for (const std::string& text : documents) {
    auto stream = parse_catalog(text);
    auto tree = read_document<Catalog>(text, [](JsonValue root) { return deserialize_catalog(root); });
    // On a mismatch this prints the error of whichever reader failed.
    ASSERT_EQ(stream.ok(), tree.ok()) << text << "\n" << (stream.ok() ? tree.error() : stream.error());
    if (stream.ok()) {
      EXPECT_EQ(*stream, *tree) << text;
      EXPECT_EQ(stream->fetched_at, tree->fetched_at) << text;
    }
  }
}

Catalog generated_catalog(int count) {
  Catalog catalog;
  catalog.fetched_at = 1'700'000'000;
  for (int i = 0; i < count; ++i) {
    ItemFields item;
    item.kind = static_cast<ItemKind>(i % 3);
    item.key = "item:" + std::to_string(i);
    item.name = (i % 5 == 0) ? "Σπίτι \"" + std::to_string(i) + "\"" : "Channel\t" + std::to_string(i);
    item.logo = i % 4 ? "http://img.example/" + std::to_string(i) + ".png" : "";
    item.group = "Group " + std::to_string(i % 17);
    item.url = "http://tv.example/live/u/p/" + std::to_string(i) + ".ts";
    if (i % 2) item.stream_id = static_cast<uint64_t>(i);
    if (i % 7 == 0) item.series_id = UINT64_MAX - static_cast<uint64_t>(i);
    item.rating = std::to_string(i % 10) + ".5";
    item.year = i % 3 ? "2019" : "";
    item.plot = std::string(static_cast<size_t>(i % 50), 'p') + "\n\x01";
    item.number = static_cast<uint32_t>(i);
    catalog.section(item.kind).items.push_back(make_item(item));
  }
  for (Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
    section->groups = {"Group 1", "Group 2"};
    section->counts = {1, 2};
  }
  return catalog;
}

// Reading must give an equal catalogue, and writing that again must give the same bytes, so
// nothing the writer emits is lost or changed.
TEST(JsonForm, CatalogRoundTripsByteForByte) {
  Catalog catalog = generated_catalog(10'000);
  std::string first = catalog_to_json(catalog);
  auto read = parse_catalog(first);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, catalog);
  EXPECT_EQ(catalog_to_json(*read), first);
}

// Twenty thousand items in one section must read back in their order.
TEST(JsonForm, LargeSectionsReadInOrderAndFailWhole) {
  Catalog catalog;
  for (int i = 0; i < 20'000; ++i) {
    catalog.live.items.push_back(make_item({.key = "live:" + std::to_string(i), .kind = ItemKind::Live, .name = "n"}));
  }
  std::string text = catalog_to_json(catalog);
  auto read = parse_catalog(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, catalog);

  // One bad item near the end fails the whole file.
  const std::string good = R"("live:19000","kind":"Live")";
  std::string damaged = text;
  // "Live" becomes "live", which is the same length, so every other offset stays put.
  // ItemReadingRules shows a lower-case kind is refused, and the whole catalogue fails instead of
  // keeping a partial section.
  damaged.replace(damaged.find(good), good.size(), R"("live:19000","kind":"live")");
  ASSERT_EQ(damaged.size(), text.size());
  EXPECT_FALSE(parse_catalog(damaged).ok());
}

TEST(JsonForm, StoreRoundTrips) {
  Store store;
  store.playlists.push_back(Playlist{1, "Xtream ✓", XtreamSource{"http://s:80", "u", "p\"w"}, 10,
                                     Account{"Active", 1'800'000'000, "1", "0"}});
  store.playlists.push_back(Playlist{2, "Link", M3uUrlSource{"http://x/get.php"}, 11, std::nullopt});
  store.active = 2;
  Item item = make_item({.key = "live:5", .kind = ItemKind::Live, .name = "News", .stream_id = 5, .number = 5});
  store.favorites.push_back(Saved{1, item, 99, ""});
  store.recent.push_back(Saved{2, item, 100, "S01 E02"});
  store.settings.player = PlayerChoice::Custom;
  store.settings.custom_player = "/usr/bin/player";
  store.settings.volume = 42.5;
  store.next_id = 2;
  store.device_secret = "secret";
  store.device = Device{"ABC123", "0042"};
  store.remote_applied_at = -5;
  std::string text = store_to_json(store);
  auto read = parse_store(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, store);
  EXPECT_EQ(store_to_json(*read), text);
}

// The items' text is written into the buffer the file was read into, over
// what has been read; an item with no room before it gets text of its own.
TEST(JsonForm, CacheTextTakesThePlaceOfTheFile) {
  Catalog catalog = generated_catalog(3'000);
  std::string text = catalog_to_json(catalog);
  // The copy carries simdjson's padding after the text. begin and end are taken before the buffer
  // is moved into read_catalog, to tell afterwards which keys point into it.
  auto input = platform::InputBuffer::copy_of(text, simdjson::SIMDJSON_PADDING);
  const char* begin = input.data();
  const char* end = begin + text.size();
  auto read = read_catalog(std::move(input));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, catalog);
  EXPECT_EQ(catalog_to_json(*read), text);
  size_t inside = 0;
  size_t items = 0;
  for (const Section* section : {&read->live, &read->movies, &read->series}) {
    for (const Item& item : section->items) {
      ++items;
      // Counts keys whose characters lie inside the bytes the file was read into.
      if (item.key().data() >= begin && item.key().data() < end) ++inside;
    }
  }
  // At least one item, the first, and at most two must have text outside the read buffer.
  EXPECT_LT(inside, items) << "the first item has no room before it";
  EXPECT_GT(inside, items - 3);
}

}  // namespace
}  // namespace kerno
