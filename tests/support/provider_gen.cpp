/*
 * Generates a whole fake provider from a seed: the login JSON, the category lists, the live, movie
 * and series lists, and an M3U playlist. It then writes them under the file names the fake
 * provider serves by action. A splitmix64 generator drives every choice, and generate_provider
 * draws from one generator in a fixed order, so the same shape yields the same bytes and
 * reordering any call changes everything after it. The JSON is written by hand through Out so that
 * the answers can carry mixed types, nulls, missing members and duplicates.
 */
#include "support/provider_gen.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "json/writer.hpp"
#include "store/files.hpp"

namespace kerno {
namespace {

// splitmix64: the same numbers on every platform, unlike the standard
// distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Modulo reduction, so n must be above zero; below(3) yields 0, 1 or 2.
  uint64_t below(uint64_t n) { return next() % n; }
  // True for about n draws in every thousand: per_mille(40) is true 4% of the time.
  bool per_mille(uint64_t n) { return below(1000) < n; }
  template <class List>
  auto pick(const List& list) -> decltype(list[0]) {
    // The list must not be empty.
    return list[below(std::size(list))];
  }

 private:
  uint64_t state_;
};

using Words = std::vector<std::string_view>;

const Words kLatin = {"Night", "River", "Storm", "Golden", "Silent", "City", "Winter", "Last", "Road",
                      "Star", "Shadow", "Ocean", "Fire", "Heart", "Secret", "Kingdom", "Dream", "Echo",
                      "Iron", "Summer", "Lost", "Wild", "Blue", "North", "House", "Garden", "Empire"};
const Words kAccented = {"Ärzte", "Café", "Señor", "Élan", "Straße", "Über", "Ça", "Ñandú", "Øresund"};
const Words kCyrillic = {"Ночь", "Река", "Буря", "Золотой", "Город", "Зима", "Дорога", "Звезда", "Первый"};
const Words kGreek = {"ΟΔΟΣ", "ΝΥΧΤΑ", "ΘΑΛΑΣΣΑ", "ΗΛΙΟΣ", "ΚΟΣΜΟΣ", "ΔΡΟΜΟΣ", "ΟΥΡΑΝΟΣ"};
const Words kArabic = {"الليل", "النهر", "المدينة", "النجم", "البحر", "الجزيرة", "أفلام"};
const Words kCjk = {"夜", "河流", "城市", "星星", "海洋", "東京", "서울", "밤", "映画"};
const Words kEmoji = {"🎬", "⚽", "📺", "🔥", "⭐", "🎵", "🏆"};
const Words kFlags = {"🇬🇧", "🇩🇪", "🇫🇷", "🇹🇷", "🇺🇸", "🇸🇦", "🇬🇷", "🇯🇵"};
const Words kCountries = {"UK", "DE", "FR", "TR", "US", "AR", "GR", "JP", "RU", "ES", "IT", "NL"};
const Words kChannelWords = {"News", "Sport", "Movies", "Kids", "Music", "Docs", "Cinema", "Comedy", "Drama"};
const Words kQuality = {"HD", "FHD", "4K", "SD", "HEVC", "+1"};
const Words kExtensions = {"mkv", "mp4", "mp4", "mp4", "avi"};

std::string name_of(Rng& rng, int words) {
  // Latin fills five of the ten slots, so half of all names are Latin and each other script gets a
  // tenth.
  const Words* scripts[] = {&kLatin, &kLatin, &kLatin, &kLatin, &kLatin, &kAccented,
                            &kCyrillic, &kGreek, &kArabic, &kCjk};
  const Words& script = *scripts[rng.below(std::size(scripts))];
  std::string name;
  // Each prefix is drawn separately at 4%, so a name can start with a flag, an emoji, both or
  // neither.
  if (rng.per_mille(40)) name += std::string(rng.pick(kFlags)) + " ";
  if (rng.per_mille(40)) name += std::string(rng.pick(kEmoji)) + " ";
  for (int i = 0; i < words; ++i) {
    if (i > 0) name += ' ';
    name += rng.pick(script);
  }
  return name;
}

std::string hex_token(Rng& rng, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string token(length, ' ');
  // Each character is one of the 62 digits and ASCII letters in kDigits.
  for (char& c : token) c = kDigits[rng.below(62)];
  return token;
}

enum class Kind { Live, Movie, Series };

struct Category {
  std::string id;
  std::string name;
};

struct Entry {
  Kind kind;
  uint64_t id;
  std::string name;
  std::string logo;      // empty: the answer says null
  size_t category;       // index into the kind's categories
  std::string extension;
  int year;
};

// Appends JSON by hand: the answers must carry the odd types providers send.
struct Out {
  // Every member ends with a comma, and close_object removes the last one, so writers never need
  // to track whether a member came first.
  std::string& s;
  void key(std::string_view k) {
    s += '"';
    s += k;
    s += "\":";
  }
  void text(std::string_view k, std::string_view v) {
    key(k);
    // Text values go through append_json_string; raw values are written unquoted and unescaped, so
    // they must already be valid JSON.
    append_json_string(s, v);
    s += ',';
  }
  void raw(std::string_view k, std::string_view v) {
    key(k);
    s += v;
    s += ',';
  }
  void number(std::string_view k, uint64_t v) { raw(k, std::to_string(v)); }
  void close_object() {
    // Drops the comma after the last member; with no members, s ends in '{' and the object becomes
    // "{}".
    if (!s.empty() && s.back() == ',') s.pop_back();
    s += '}';
  }
};

std::vector<Category> make_categories(Rng& rng, size_t count, uint64_t first_id, std::string_view kind_word) {
  std::vector<Category> categories;
  for (size_t i = 0; i < count; ++i) {
    // Names look like "DE | Sport TV 3": a country code, then one word (a drawn name in one case
    // of three), then the kind word and the 1-based position.
    std::string name = std::string(rng.pick(kCountries)) + " | ";
    name += rng.below(3) == 0 ? name_of(rng, 1) : std::string(rng.pick(kChannelWords));
    name.append(" ").append(kind_word).append(" ").append(std::to_string(i + 1));
    // Ids count up from first_id as text, for example 1000 to 1299 for the 300 movie categories.
    categories.push_back({std::to_string(first_id + i), name});
  }
  return categories;
}

std::string categories_json(const std::vector<Category>& categories, Rng& rng) {
  std::string s = "[";
  Out out{s};
  auto write = [&](const Category& category, bool numeric_id) {
    s += '{';
    if (numeric_id) {
      // Written raw, the id becomes an unquoted number; the id text holds only digits, so the JSON
      // stays valid.
      out.raw("category_id", category.id);
    } else {
      out.text("category_id", category.id);
    }
    out.text("category_name", category.name);
    out.number("parent_id", 0);
    out.close_object();
    s += ',';
  };
  for (size_t i = 0; i < categories.size(); ++i) {
    write(categories[i], rng.per_mille(50));
    // One category comes twice: the same id under another name.
    if (i == 3) write(Category{categories[i].id, categories[i].name + " (backup)"}, false);
  }
  // The comma after the last object becomes the closing bracket.
  s.back() = ']';
  return s;
}

std::string logo_url(Rng& rng, Kind kind) {
  // 6% of entries get an empty logo, which logo_member writes as null; of the rest, 3% get the
  // long address.
  if (rng.per_mille(60)) return {};  // null
  if (rng.per_mille(30)) return "https://cdn.example.net/img/" + hex_token(rng, 268) + ".png";  // 300 bytes
  if (kind == Kind::Live) return "http://picons.example-provider-cdn.net/logos/channels/" + hex_token(rng, 24) + ".png";
  return "https://image.tmdb.org/t/p/w600_and_h900_bestv2/" + hex_token(rng, 32) + ".jpg";
}

// The category member: usually the id as text, sometimes a number, null, an
// unknown id, or missing.
void category_member(Out& out, Rng& rng, const Category& category) {
  uint64_t roll = rng.below(1000);
  // Out of 1000 rolls: 900 give the id as text, 60 a bare number, 15 null and 15 an id no category
  // has, and the last 10 write no member at all.
  if (roll < 900) {
    out.text("category_id", category.id);
  } else if (roll < 960) {
    out.raw("category_id", category.id);
  } else if (roll < 975) {
    out.raw("category_id", "null");
  } else if (roll < 990) {
    out.text("category_id", "999999");
  }
}

void id_member(Out& out, Rng& rng, std::string_view key, uint64_t id) {
  uint64_t roll = rng.below(1000);
  // 88% of entries get a number and 11.5% the same id as text; the remaining 0.5% get no member.
  if (roll < 880) {
    out.number(key, id);
  } else if (roll < 995) {
    out.text(key, std::to_string(id));
  }  // else missing: the entry cannot be used
}

void rating_member(Out& out, Rng& rng) {
  // tenths runs from 10 to 94, so ratings run from 1.0 to 9.4; for example, 73 gives "7.3".
  uint64_t tenths = 10 + rng.below(85);
  std::string dotted = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  // Half the time the rating is dotted text; otherwise it is, with a tenth of the draws each, a
  // bare number, "", null, "N/A" or a comma decimal such as "7,3".
  switch (rng.below(10)) {
    case 0: out.raw("rating", dotted); break;
    case 1: out.text("rating", ""); break;
    case 2: out.raw("rating", "null"); break;
    case 3: out.text("rating", "N/A"); break;
    case 4: out.text("rating", std::to_string(tenths / 10) + "," + std::to_string(tenths % 10)); break;
    default: out.text("rating", dotted);
  }
  // Always written bare: tenths 73 gives 73/20 = 3 and 365 % 10 = 5, so "3.5".
  out.raw("rating_5based", std::to_string(tenths / 20) + "." + std::to_string((tenths * 5) % 10));
}

void year_member(Out& out, Rng& rng, int year) {
  // One draw in eight writes a number, one writes only releaseDate (month 1 to 9, day 10 to 19)
  // instead of year, and one writes an empty year plus release_date; the other five write the year
  // as text.
  switch (rng.below(8)) {
    case 0: out.number("year", static_cast<uint64_t>(year)); break;
    case 1: out.text("releaseDate", std::to_string(year) + "-0" + std::to_string(1 + rng.below(9)) + "-1" +
                                        std::to_string(rng.below(10)));
            break;
    case 2: out.text("year", ""); out.text("release_date", std::to_string(year)); break;
    default: out.text("year", std::to_string(year));
  }
}

void logo_member(Out& out, std::string_view key, const std::string& logo) {
  if (logo.empty()) {
    out.raw(key, "null");
  } else {
    out.text(key, logo);
  }
}

// A JSON array with one object per entry; `members` writes an entry's members.
template <class Members>
std::string json_list(const std::vector<Entry>& entries, Members&& members) {
  std::string s = "[";
  Out out{s};
  for (size_t i = 0; i < entries.size(); ++i) {
    s += '{';
    members(out, i, entries[i]);
    out.close_object();
    s += ',';
  }
  // An empty list gives "[]".
  if (s.back() == ',') s.pop_back();
  s += ']';
  return s;
}

void category_members(Out& out, Rng& rng, const Category& category) {
  category_member(out, rng, category);
  // The array holds the category's id bare, whatever form category_id took, even when that member
  // is missing.
  out.raw("category_ids", "[" + category.id + "]");
}

// The members movies and series begin with.
void title_members(Out& out, Rng& rng, size_t position, const Entry& e) {
  // num is the 1-based position in the list.
  out.number("num", position + 1);
  out.text("name", e.name);
  out.text("title", e.name);
  year_member(out, rng, e.year);
}

std::string live_json(const std::vector<Entry>& entries, const std::vector<Category>& categories, Rng& rng) {
  return json_list(entries, [&](Out& out, size_t i, const Entry& e) {
    // 2% of channels have no num.
    if (!rng.per_mille(20)) out.number("num", i + 1);
    out.text("name", e.name);
    out.text("stream_type", "live");
    id_member(out, rng, "stream_id", e.id);
    logo_member(out, "stream_icon", e.logo);
    // 30% of channels get an empty value, the rest a random token.
    out.text("epg_channel_id", rng.per_mille(300) ? "" : hex_token(rng, 20) + ".tv");
    out.text("added", std::to_string(1500000000 + rng.below(200000000)));
    out.text("is_adult", "0");
    category_members(out, rng, categories[e.category]);
    out.text("custom_sid", "");
    out.number("tv_archive", rng.below(2));
    out.text("direct_source", "");
    out.number("tv_archive_duration", rng.below(8));
    out.text("thumbnail", "");
  });
}

std::string vod_json(const std::vector<Entry>& entries, const std::vector<Category>& categories, Rng& rng) {
  return json_list(entries, [&](Out& out, size_t i, const Entry& e) {
    title_members(out, rng, i, e);
    out.text("stream_type", "movie");
    id_member(out, rng, "stream_id", e.id);
    logo_member(out, "stream_icon", e.logo);
    rating_member(out, rng);
    out.text("added", std::to_string(1500000000 + rng.below(200000000)));
    out.text("is_adult", "0");
    category_members(out, rng, categories[e.category]);
    out.text("tmdb", std::to_string(10000 + rng.below(900000)));
    out.text("trailer", "");
    // 3% of movies have no container_extension.
    if (!rng.per_mille(30)) out.text("container_extension", e.extension);
    out.text("custom_sid", "");
    out.text("direct_source", "");
  });
}

std::string sentence(Rng& rng, size_t words) {
  std::string text;
  for (size_t i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += rng.below(6) == 0 ? name_of(rng, 1) : std::string(rng.pick(kLatin));
  }
  return text + ".";
}

std::string series_json(const std::vector<Entry>& entries, const std::vector<Category>& categories, Rng& rng) {
  return json_list(entries, [&](Out& out, size_t i, const Entry& e) {
    title_members(out, rng, i, e);
    id_member(out, rng, "series_id", e.id);
    logo_member(out, "cover", e.logo);
    // Plots run from 42 to 71 words.
    out.text("plot", sentence(rng, 42 + rng.below(30)));
    out.text("cast", sentence(rng, 10));
    out.text("director", sentence(rng, 2));
    out.text("genre", std::string(rng.pick(kChannelWords)) + ", " + std::string(rng.pick(kChannelWords)));
    out.text("releaseDate", std::to_string(e.year) + "-05-01");
    out.text("last_modified", std::to_string(1500000000 + rng.below(200000000)));
    rating_member(out, rng);
    // Written raw as a JSON array of two image addresses.
    out.raw("backdrop_path", "[\"https://image.tmdb.org/t/p/w1280/" + hex_token(rng, 27) +
                                 ".jpg\",\"https://image.tmdb.org/t/p/w1280/" + hex_token(rng, 27) + ".jpg\"]");
    out.text("youtube_trailer", hex_token(rng, 11));
    out.text("tmdb", std::to_string(10000 + rng.below(900000)));
    out.text("episode_run_time", std::to_string(20 + rng.below(40)));
    category_members(out, rng, categories[e.category]);
  });
}

std::string login_json(const ProviderShape& shape) {
  // Two nested objects, each closed by close_object, then the outer brace; every value is fixed
  // except the shape's username and password.
  std::string s = "{\"user_info\":{";
  Out out{s};
  out.text("username", shape.username);
  out.text("password", shape.password);
  out.text("message", "Welcome");
  out.number("auth", 1);
  out.text("status", "Active");
  out.text("exp_date", "1893456000");
  out.text("is_trial", "0");
  out.text("active_cons", "0");
  out.text("created_at", "1577836800");
  out.text("max_connections", "2");
  out.raw("allowed_output_formats", "[\"m3u8\",\"ts\",\"rtmp\"]");
  out.close_object();
  s += ",\"server_info\":{";
  out.text("url", "127.0.0.1");
  out.text("port", "8080");
  out.text("https_port", "443");
  out.text("server_protocol", "http");
  out.text("timezone", "Europe/London");
  out.number("timestamp_now", 1765000000);
  out.close_object();
  s += '}';
  return s;
}

std::string playlist_m3u(const ProviderShape& shape, const std::vector<Entry>* kinds[3],
                         const std::vector<Category>* categories[3], Rng& rng) {
  static constexpr std::string_view kWords[] = {"live", "movie", "series"};
  // Starts with the UTF-8 byte order mark, and every line ends in CRLF.
  std::string s = "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://127.0.0.1:8080/xmltv.php\"\r\n";
  std::string previous_url;
  // Kinds come in order live, movies, series, and kWords gives each URL its kind segment.
  for (size_t k = 0; k < 3; ++k) {
    for (const Entry& e : *kinds[k]) {
      const std::string& group = (*categories[k])[e.category].name;
      // For each entry: 3% use upper-case attribute names, and 3% move the group from group-title
      // to its own #EXTGRP line.
      bool upper = rng.per_mille(30);
      bool group_line = rng.per_mille(30);
      s += "#EXTINF:-1 ";
      s += upper ? "TVG-ID=\"" : "tvg-id=\"";
      // Only live entries get a tvg-id, in the form "ID.tv"; the others have an empty one.
      s += k == 0 ? std::to_string(e.id) + ".tv" : "";
      s += "\" tvg-name=\"";
      s += e.name;
      if (rng.per_mille(20)) s += ", Extra";  // a comma inside quotes
      s += upper ? "\" TVG-LOGO=\"" : "\" tvg-logo=\"";
      s += e.logo;
      s += '"';
      if (!group_line) {
        s += upper ? " GROUP-TITLE=\"" : " group-title=\"";
        s += group;
        s += '"';
      }
      s += ',';
      s += e.name;
      s += "\r\n";
      if (group_line) s += "#EXTGRP:" + group + "\r\n";
      if (rng.per_mille(20)) s += "#EXTVLCOPT:http-user-agent=Mozilla/5.0\r\n";
      std::string url = shape.server + "/" + std::string(kWords[k]) + "/" + shape.username + "/" + shape.password +
                        "/" + std::to_string(e.id) + "." + (k == 0 ? "ts" : e.extension);
      // Providers repeat addresses now and then.
      s += (rng.per_mille(5) && !previous_url.empty()) ? previous_url : url;
      s += "\r\n";
      previous_url = std::move(url);
    }
  }
  return s;
}

std::vector<Entry> make_entries(Rng& rng, Kind kind, uint32_t count, uint64_t first_id, size_t category_count) {
  std::vector<Entry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Entry e;
    e.kind = kind;
    // Each index owns three ids, from first_id+3i to first_id+3i+2, so ids rise strictly and never
    // repeat within a kind; live and series both start at 1000, so a channel and a series can
    // share a number.
    e.id = first_id + i * 3 + rng.below(3);
    // The year is 1950 plus a draw from 0 to 75.
    e.year = static_cast<int>(1950 + rng.below(76));
    if (kind == Kind::Live) {
      e.name = std::string(rng.pick(kCountries)) + ": " + name_of(rng, 1 + static_cast<int>(rng.below(2))) + " " +
               std::string(rng.pick(kQuality));
    } else {
      e.name = name_of(rng, 1 + static_cast<int>(rng.below(3)));
      // Half of movie and series names end with the year in parentheses.
      if (rng.below(2) == 0) e.name += " (" + std::to_string(e.year) + ")";
    }
    e.logo = logo_url(rng, kind);
    e.category = rng.below(category_count);
    e.extension = kind == Kind::Live ? "ts" : std::string(rng.pick(kExtensions));
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace

ProviderFiles generate_provider(const ProviderShape& shape) {
  Rng rng(shape.seed);
  // Category ids: live 1 to 150, movies 1000 to 1299, series 5000 to 5119.
  std::vector<Category> live_categories = make_categories(rng, 150, 1, "TV");
  std::vector<Category> vod_categories = make_categories(rng, 300, 1000, "Movies");
  std::vector<Category> series_categories = make_categories(rng, 120, 5000, "Series");
  std::vector<Entry> live = make_entries(rng, Kind::Live, shape.live, 1000, live_categories.size());
  std::vector<Entry> movies = make_entries(rng, Kind::Movie, shape.movies, 100000, vod_categories.size());
  std::vector<Entry> series = make_entries(rng, Kind::Series, shape.series, 1000, series_categories.size());

  ProviderFiles files;
  files.player_api = login_json(shape);
  files.live_categories = categories_json(live_categories, rng);
  files.vod_categories = categories_json(vod_categories, rng);
  files.series_categories = categories_json(series_categories, rng);
  files.live_streams = live_json(live, live_categories, rng);
  files.vod_streams = vod_json(movies, vod_categories, rng);
  files.series = series_json(series, series_categories, rng);
  const std::vector<Entry>* kinds[3] = {&live, &movies, &series};
  const std::vector<Category>* categories[3] = {&live_categories, &vod_categories, &series_categories};
  files.playlist = playlist_m3u(shape, kinds, categories, rng);
  return files;
}

Status write_provider(const ProviderFiles& files, const std::filesystem::path& folder) {
  // The names match what FakeProvider::serve_directory reads: the login as player_api.json and
  // each action A as A.json.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"player_api.json", &files.player_api},
      {"get_live_categories.json", &files.live_categories},
      {"get_live_streams.json", &files.live_streams},
      {"get_vod_categories.json", &files.vod_categories},
      {"get_vod_streams.json", &files.vod_streams},
      {"get_series_categories.json", &files.series_categories},
      {"get_series.json", &files.series},
      {"playlist.m3u", &files.playlist},
  };
  // Stops at the first failed write and returns its status; files written before it stay in the
  // folder.
  for (const auto& [name, bytes] : outputs) {
    if (Status status = write_atomic(folder / name, *bytes); !status.ok()) return status;
  }
  return {};
}

}  // namespace kerno
