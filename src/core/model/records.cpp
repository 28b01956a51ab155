/*
 * Builds Item records whose text parts lie back to back in one buffer, indexed by cumulative end
 * offsets, and the TextBlocks arenas that hold that text for a catalogue's items. An item either
 * owns a heap copy (make_item, item_from_views, any copy) or borrows bytes that TextBlocks wrote
 * into its blocks or into an adopted input. Every path measures with Item::text_size, gets room,
 * then calls Item::fill. Borrowed text must outlive its items, which is why sections keep their
 * blocks beside them.
 */
#include "model/records.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/memory.hpp"
#include "text/text.hpp"
#include "text/utf8.hpp"

namespace kerno {

// The return after the switch covers a value outside the enumerators by falling back to the first
// kind's name.
std::string_view item_kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "Live";
    case ItemKind::Movie: return "Movie";
    case ItemKind::Series: return "Series";
  }
  return "Live";
}

static_assert(sizeof(Item) <= 96, "an item stays small: its text lives elsewhere");

namespace {

// The search name of `views`, in `buffer` when it has to be computed.
std::string_view search_name_of(const ItemViews& views, std::string& buffer) {
  // A stored search name is used as given, so no fold is done for it. Otherwise the fold lands in
  // buffer, and the returned view lasts only while buffer is unchanged.
  if (views.search_name) return *views.search_name;
  // Folded from the name as it is shown, so a noncharacter dropped from
  // between a letter and its mark lets them compose as the query's do.
  if (is_surely_plain(views.name)) {
    // is_surely_plain lets a plain name skip building a plain_text copy before folding.
    fold_for_search_into(views.name, buffer);
  } else {
    fold_for_search_into(plain_text(views.name), buffer);
  }
  return buffer;
}

// One buffer per thread, reused by TextBlocks::add and add_in_place so each fold reuses its
// capacity. Item::fill copies the view out before the next call on that thread can overwrite it.
thread_local std::string search_buffer;

}  // namespace

// An empty address is never shared, so an item with no url keeps the flag clear. Otherwise the url
// must equal the key byte for byte.
bool Item::url_is_key(const ItemViews& views) {
  return !views.url.empty() && views.url.size() == views.key.size() &&
         std::memcmp(views.url.data(), views.key.data(), views.url.size()) == 0;
}

// Byte count that fill may write: every part at its input length, less the url when it is kept
// once as the key. The limit follows from ends_ holding uint32_t offsets. A larger total would
// wrap them, so it throws before any memory is taken.
size_t Item::text_size(const ItemViews& views, std::string_view search, bool shared_url) {
  size_t size = views.key.size() + views.name.size() + views.logo.size() + views.group.size() +
                (shared_url ? 0 : views.url.size()) + views.rating.size() + views.year.size() +
                views.plot.size() + search.size();
  if (size > UINT32_MAX) throw std::length_error("item text too long");
  return size;
}

// Writes the parts in Part order and records each one's end offset, so part(i) spans ends_[i-1] to
// ends_[i]; key "k1" then name "News" give ends_[0]=2 and ends_[1]=6. Shown parts take the size
// copy_plain reports, so the total may fall short of text_size and the spare room stays unused.
// text must hold text_size bytes, or be null when that is zero. fill never sets kOwnsText.
Item Item::fill(const ItemViews& views, std::string_view search, char* text, bool shared_url) {
  Item item;
  item.text_ = text;
  uint32_t end = 0;
  // With a shared url the url slot is empty, so ends_[kUrl] equals ends_[kGroup] and url() reads
  // the key instead.
  const std::string_view parts[kParts] = {views.key,    views.name, views.logo, views.group,
                                          shared_url ? std::string_view() : views.url,
                                          views.rating, views.year, views.plot, search};
  // The texts shown are a provider's: its noncharacters and private-use
  // characters never reach the screen as marks or icons. Keys and addresses
  // stay as they are, so stored favourites still find their items; the
  // search name was folded from the plain name.
  constexpr bool kShown[kParts] = {false, true, false, true, false, true, true, true, false};
  for (size_t i = 0; i < kParts; ++i) {
    size_t size = parts[i].size();
    if (kShown[i]) {
      size = copy_plain(text + end, parts[i]);
    } else if (size != 0) {
      std::memcpy(text + end, parts[i].data(), size);
    }
    end += static_cast<uint32_t>(size);
    item.ends_[i] = end;
  }
  item.kind_ = views.kind;
  item.number_ = views.number;
  if (shared_url) item.flags_ |= kUrlIsKey;
  if (views.stream_id) {
    item.stream_id_ = *views.stream_id;
    item.flags_ |= kHasStream;
  }
  if (views.series_id) {
    item.series_id_ = *views.series_id;
    item.flags_ |= kHasSeries;
  }
  return item;
}

// A copy drops the source's ownership bit and takes its own heap copy of exactly the bytes written
// (ends_[kParts-1]). It therefore stays valid after the source's blocks are freed. With no text it
// keeps text_ null and owns nothing.
Item::Item(const Item& other)
    : number_(other.number_),
      stream_id_(other.stream_id_),
      series_id_(other.series_id_),
      kind_(other.kind_),
      flags_(static_cast<uint8_t>(other.flags_ & ~kOwnsText)) {
  std::memcpy(ends_, other.ends_, sizeof ends_);
  if (size_t size = other.text_size()) {
    char* text = new char[size];
    std::memcpy(text, other.text_, size);
    text_ = text;
    flags_ |= kOwnsText;
  }
}

// Takes the pointer and ownership as they are, then empties the source: null text, no flags and
// zero offsets. Every part of the moved-from item then reads as empty, and its destructor frees
// nothing.
Item::Item(Item&& other) noexcept
    : text_(other.text_),
      number_(other.number_),
      stream_id_(other.stream_id_),
      series_id_(other.series_id_),
      kind_(other.kind_),
      flags_(other.flags_) {
  std::memcpy(ends_, other.ends_, sizeof ends_);
  other.text_ = nullptr;
  other.flags_ = 0;
  std::memset(other.ends_, 0, sizeof other.ends_);
}

Item& Item::operator=(const Item& other) {
  // Copying into a temporary before moving it in means a failed allocation leaves this item
  // unchanged.
  if (this != &other) *this = Item(other);
  return *this;
}

Item& Item::operator=(Item&& other) noexcept {
  if (this != &other) {
    // Frees this item's own text before taking the other's; the self check keeps an item from
    // freeing the text it is about to take.
    release();
    text_ = other.text_;
    std::memcpy(ends_, other.ends_, sizeof ends_);
    number_ = other.number_;
    stream_id_ = other.stream_id_;
    series_id_ = other.series_id_;
    kind_ = other.kind_;
    flags_ = other.flags_;
    other.text_ = nullptr;
    other.flags_ = 0;
    std::memset(other.ends_, 0, sizeof other.ends_);
  }
  return *this;
}

Item::~Item() { release(); }

void Item::release() {
  // Only owned text is deleted; borrowed text belongs to a TextBlocks or an adopted input. The
  // offsets are left as they are, and both callers here either overwrite them or destroy the item.
  if (flags_ & kOwnsText) delete[] text_;
  text_ = nullptr;
  flags_ = static_cast<uint8_t>(flags_ & ~kOwnsText);
}

// Ownership is left out, so an owned copy equals the borrowing item it came from. The shared-url
// flag is compared because it changes what url() reads from the same bytes.
bool Item::operator==(const Item& other) const {
  return kind_ == other.kind_ && number_ == other.number_ && stream_id() == other.stream_id() &&
         series_id() == other.series_id() && (flags_ & kUrlIsKey) == (other.flags_ & kUrlIsKey) &&
         std::memcmp(ends_, other.ends_, sizeof ends_) == 0 &&
         std::string_view(text_, text_size()) == std::string_view(other.text_, other.text_size());
}

Item make_item(const ItemFields& fields) { return item_from_views(item_views(fields)); }

ItemViews item_views(const ItemFields& fields) {
  ItemViews views{.key = fields.key,
                  .kind = fields.kind,
                  .name = fields.name,
                  .logo = fields.logo,
                  .group = fields.group,
                  .url = fields.url,
                  .stream_id = fields.stream_id,
                  .series_id = fields.series_id,
                  .rating = fields.rating,
                  .year = fields.year,
                  .plot = fields.plot,
                  .number = fields.number};
  // search_name is only set when the fields carry one; an absent one is folded from the name
  // again.
  if (fields.search_name) views.search_name = *fields.search_name;
  return views;
}

// The same measure, allocate and fill sequence as TextBlocks::add, but into a fresh heap array.
// The ownership flag is set here because fill does not know where its text came from. A zero total
// allocates nothing, so the item owns nothing.
Item item_from_views(const ItemViews& views) {
  std::string buffer;
  std::string_view search = search_name_of(views, buffer);
  const bool shared_url = Item::url_is_key(views);
  size_t size = Item::text_size(views, search, shared_url);
  char* text = size ? new char[size] : nullptr;
  Item item = Item::fill(views, search, text, shared_url);
  if (text) item.flags_ |= Item::kOwnsText;
  return item;
}

namespace {

// Blocks at least this size, 2 MiB, are aligned to it and rounded up to a multiple of it.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = size_t{8} << 20;

}  // namespace

TextBlocks::TextBlocks(TextBlocks&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      adopted_(std::move(other.adopted_)),
      adopted_string_(std::move(other.adopted_string_)),
      room_(std::exchange(other.room_, nullptr)),
      room_size_(std::exchange(other.room_size_, 0)),
      room_used_(std::exchange(other.room_used_, 0)) {
  // The moved-from vector is cleared explicitly so the source's destructor never frees blocks now
  // held here.
  other.blocks_.clear();
}

TextBlocks& TextBlocks::operator=(TextBlocks&& other) noexcept {
  if (this != &other) {
    // This object's own blocks and adopted inputs are released first, so items that borrowed from
    // them can no longer be read.
    release();
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    adopted_ = std::move(other.adopted_);
    adopted_string_ = std::move(other.adopted_string_);
    room_ = std::exchange(other.room_, nullptr);
    room_size_ = std::exchange(other.room_size_, 0);
    room_used_ = std::exchange(other.room_used_, 0);
  }
  return *this;
}

TextBlocks::~TextBlocks() { release(); }

void TextBlocks::release() {
  // std::free serves both the malloc and the aligned_alloc blocks.
  for (const Block& block : blocks_) std::free(block.data);
  blocks_.clear();
  adopted_ = platform::InputBuffer();
  adopted_string_.reset();
  room_ = nullptr;
  room_size_ = room_used_ = 0;
}

char* TextBlocks::room(size_t bytes) {
  // Only the last block is tried, and its leftover space is abandoned once a new block starts.
  // Sizes then run 64 KiB, 256 KiB, 1 MiB, 4 MiB, 8 MiB, 8 MiB, each raised to the request when
  // that is larger.
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes) {
    // Blocks grow fourfold up to a few large pages, so a small catalogue
    // stays small and a large one faults its text in 2 MiB steps.
    add_block(std::max(blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity * 4, kLargestBlock), bytes));
  }
  Block& block = blocks_.back();
  char* at = block.data + block.used;
  block.used += bytes;
  return at;
}

void TextBlocks::reserve(size_t bytes) {
  // A zero request, or one the last block can already hold, adds nothing. Otherwise the new block
  // is exactly that size (rounded when large), and room() grows from it later.
  if (bytes == 0) return;
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes) add_block(bytes);
}

void TextBlocks::add_block(size_t capacity) {
  // Reserving the vector slot before allocating means push_back cannot throw afterwards and lose
  // the new block.
  blocks_.reserve(blocks_.size() + 1);
  Block block;
  if (capacity >= kLargePage) {
    // aligned_alloc needs a size that is a multiple of the alignment: 3 MiB becomes 4 MiB, 2 MiB
    // stays 2 MiB.
    capacity = (capacity + kLargePage - 1) / kLargePage * kLargePage;
    block.data = static_cast<char*>(std::aligned_alloc(kLargePage, capacity));
    block.large = true;
  } else {
    block.data = static_cast<char*>(std::malloc(capacity));
  }
  if (!block.data) throw std::bad_alloc();
  if (block.large) platform::advise_large_pages(block.data, capacity);
  block.capacity = capacity;
  blocks_.push_back(block);
}

// The item borrows from the block its text went into and is readable only while this TextBlocks
// keeps that block; a copy of it owns its text.
Item TextBlocks::add(const ItemViews& views) {
  std::string_view search = search_name_of(views, search_buffer);
  const bool shared_url = Item::url_is_key(views);
  size_t size = Item::text_size(views, search, shared_url);
  return Item::fill(views, search, size ? room(size) : nullptr, shared_url);
}

void TextBlocks::adopt(platform::InputBuffer buffer) {
  adopted_ = std::move(buffer);
  // The room is the buffer's whole capacity, not only the bytes read into it so far.
  write_into(adopted_.data(), adopted_.data() + adopted_.capacity());
}

void TextBlocks::adopt(std::string buffer) {
  // Held through a unique_ptr so the string's bytes keep their address when this TextBlocks is
  // moved, which items written into them rely on.
  adopted_string_ = std::make_unique<std::string>(std::move(buffer));
  write_into(adopted_string_->data(), adopted_string_->data() + adopted_string_->size());
}

std::string_view TextBlocks::input() const {
  if (adopted_string_) return *adopted_string_;
  return {adopted_.data(), adopted_.size()};
}

void TextBlocks::write_into(char* begin, char* end) {
  room_ = begin;
  // A null begin gives an empty room, so add_in_place refuses every item; the write position
  // restarts at the front.
  room_size_ = begin ? static_cast<size_t>(end - begin) : 0;
  room_used_ = 0;
}

std::optional<Item> TextBlocks::add_in_place(const ItemViews& views, const char* limit) {
  char* at = room_ + room_used_;
  // The text must end at or before limit, the reader's first byte still needed, so writing only
  // overwrites input already read. With the write position at room+100 and limit at room+400, a
  // 250-byte item fits and a 350-byte one returns none.
  if (!room_ || limit < at || limit > room_ + room_size_) return std::nullopt;
  std::string_view search = search_name_of(views, search_buffer);
  const bool shared_url = Item::url_is_key(views);
  size_t size = Item::text_size(views, search, shared_url);
  if (size > static_cast<size_t>(limit - at)) return std::nullopt;
  // The full measured size is taken, even when copy_plain writes less.
  room_used_ += size;
  return Item::fill(views, search, size ? at : nullptr, shared_url);
}

void TextBlocks::release_unused() {
  if (!room_) return;
  // The room may be only a part of the input, the rest written into by
  // other blocks: only a room that is the whole input lets it go.
  if (adopted_string_ && room_ == adopted_string_->data() && room_size_ == adopted_string_->size() &&
      room_used_ == 0) {
    adopted_string_.reset();  // nothing was written into it
    room_ = nullptr;
    room_size_ = 0;
    return;
  }
  // For an adopted input buffer, its own release_after trims past the text. Any other room, such
  // as part of another TextBlocks's input, has its tail pages given back directly.
  if (room_ == adopted_.data() && room_size_ == adopted_.capacity()) {
    adopted_.release_after(room_used_);
  } else {
    platform::give_back_pages(room_ + room_used_, room_size_ - room_used_);
  }
  // The room now ends at the text, so add_in_place then accepts no item with text.
  room_size_ = room_used_;
}

void TextBlocks::discard_before(const char* limit) {
  // Whole large pages only: the text fills them again later, a large page
  // at a time.
  auto start = reinterpret_cast<uintptr_t>(room_) + room_used_;
  auto end = reinterpret_cast<uintptr_t>(limit);
  // These are the first large-page boundary at or after the write position and the last at or
  // before limit; only pages wholly between are given back. A write position at address 1 MiB and
  // a limit at 7 MiB give back 2 MiB to 6 MiB. Both inside one page give back nothing.
  uintptr_t first = (start + kLargePage - 1) / kLargePage * kLargePage;
  uintptr_t last = end / kLargePage * kLargePage;
  // No room, or a limit past the room's end, gives back nothing.
  if (!room_ || end > reinterpret_cast<uintptr_t>(room_) + room_size_) return;
  if (last > first) platform::give_back_pages(reinterpret_cast<char*>(first), last - first);
}

// search_name is always filled in, so make_item on the result keeps the stored fold instead of
// computing it again.
ItemFields item_fields(const Item& item) {
  return ItemFields{.key = std::string(item.key()),
                    .kind = item.kind(),
                    .name = std::string(item.name()),
                    .logo = std::string(item.logo()),
                    .group = std::string(item.group()),
                    .url = std::string(item.url()),
                    .stream_id = item.stream_id(),
                    .series_id = item.series_id(),
                    .rating = std::string(item.rating()),
                    .year = std::string(item.year()),
                    .plot = std::string(item.plot()),
                    .number = item.number(),
                    .search_name = std::string(item.search_name())};
}

std::string_view player_choice_name(PlayerChoice choice) {
  switch (choice) {
    case PlayerChoice::Auto: return "Auto";
    case PlayerChoice::Builtin: return "Builtin";
    case PlayerChoice::Vlc: return "Vlc";
    case PlayerChoice::Mpv: return "Mpv";
    case PlayerChoice::Custom: return "Custom";
    case PlayerChoice::System: return "System";
  }
  return "Auto";
}

// Live, and any value outside the enumerators, fall to the live section.
Section& Catalog::section(ItemKind kind) {
  switch (kind) {
    case ItemKind::Movie: return movies;
    case ItemKind::Series: return series;
    case ItemKind::Live: break;
  }
  return live;
}

const Section& Catalog::section(ItemKind kind) const {
  // The non-const overload changes nothing, so casting away const here only reuses it.
  return const_cast<Catalog*>(this)->section(kind);
}

// A linear scan by id; the pointer stays valid only until playlists is changed.
const Playlist* Store::find_playlist(uint64_t id) const {
  for (const auto& playlist : playlists) {
    if (playlist.id == id) return &playlist;
  }
  return nullptr;
}

Playlist* Store::find_playlist(uint64_t id) {
  return const_cast<Playlist*>(static_cast<const Store*>(this)->find_playlist(id));
}

// Null both when no playlist is active and when the active id matches none.
const Playlist* Store::active_playlist() const { return active ? find_playlist(*active) : nullptr; }

}  // namespace kerno
