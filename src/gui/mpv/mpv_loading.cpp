// Finding libmpv, resolving its entry points and starting the player core.

#include <chrono>
#include <clocale>
#include <cstring>
#include <utility>

#include "mpv/mpv_inner.hpp"
#include "players/playback.hpp"
#include "store/files.hpp"

namespace kerno {
namespace fs = std::filesystem;

namespace {

template <class Function>
Status resolve(const platform::DynamicLibrary& module, const char* name, Function& slot) {
  Result<void*> address = module.symbol(name);
  if (!address.ok()) return fail(missing_symbol_error(name, address.error()));
  slot = reinterpret_cast<Function>(*address);
  return {};
}

Status resolve_api(const platform::DynamicLibrary& module, MpvApi& api) {
  for (Status status : {
           resolve(module, "mpv_create", api.create),
           resolve(module, "mpv_initialize", api.initialize),
           resolve(module, "mpv_set_option_string", api.set_option_string),
           resolve(module, "mpv_set_property_string", api.set_property_string),
           resolve(module, "mpv_command", api.command),
           resolve(module, "mpv_command_async", api.command_async),
           resolve(module, "mpv_get_property", api.get_property),
           resolve(module, "mpv_get_property_string", api.get_property_string),
           resolve(module, "mpv_free", api.free),
           resolve(module, "mpv_wait_event", api.wait_event),
           resolve(module, "mpv_set_wakeup_callback", api.set_wakeup_callback),
           resolve(module, "mpv_error_string", api.error_string),
           resolve(module, "mpv_terminate_destroy", api.terminate_destroy),
           resolve(module, "mpv_render_context_create", api.render_context_create),
           resolve(module, "mpv_render_context_set_update_callback", api.render_context_set_update_callback),
           resolve(module, "mpv_render_context_render", api.render_context_render),
           resolve(module, "mpv_render_context_free", api.render_context_free),
           resolve(module, "mpv_render_context_update", api.render_context_update),
       }) {
    if (!status.ok()) return status;
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> start_options(const MpvInit& init) {
  return {
      {"vo", "libmpv"},
      {"hwdec", "auto-safe"},
      {"idle", "yes"},
      {"keep-open", "no"},
      {"terminal", "no"},
      {"msg-level", "all=no"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"osc", "no"},
      {"ytdl", "no"},
      // A playlist or reference file (HLS, M3U, EDL, CUE) that came over the
      // network may name only network streams, never local files or special
      // inputs. libmpv's default, set so that no configuration changes it.
      {"load-unsafe-playlists", "no"},
      {"audio-client-name", "Kerno"},
      {"user-agent", std::string(kStreamUserAgent)},
      {"network-timeout", "20"},
      {"cache", "yes"},
      {"demuxer-max-bytes", "96MiB"},
      // The App paces every reconnection. The network layer's own starts its
      // pause from nothing whenever a try brings a few bytes: a server that
      // cuts each answer short would be asked again at once, without end.
      {"stream-lavf-o", "reconnect=0"},
      {"volume", format_whole(init.volume)},
      {"volume-max", "150"},
      {"sub-scale", format_two_decimals(init.sub_scale)},
      {"sub-auto", "fuzzy"},
      {"sub-font-size", "46"},
      {"sub-border-size", "2.5"},
      {"sub-shadow-offset", "1"},
      {"screenshot-format", "png"},
  };
}

// A twentieth of a second of silence, before anything else: without a sound
// output every file with sound would end with an error, so the core is
// switched to the null output at once. Before the wakeup callback is set.
bool sound_output_opens(const MpvApi& api, mpv_handle* handle) {
  const char* words[] = {"loadfile", "av://lavfi:anullsrc=d=0.05", "replace", nullptr};
  if (api.command(handle, words) < 0) return true;  // nothing learnt: leave the default
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    mpv_event* event = api.wait_event(handle, 0.25);
    if (event == nullptr || event->event_id != MPV_EVENT_END_FILE) continue;
    const auto* end = static_cast<const mpv_event_end_file*>(event->data);
    return end == nullptr || end->reason != MPV_END_FILE_REASON_ERROR || end->error != MPV_ERROR_AO_INIT_FAILED;
  }
  return true;
}

// Every RepaintContext ever handed to libmpv, reachable for the whole run.
std::vector<RepaintContext*>& repaint_contexts() {
  static auto* contexts = new std::vector<RepaintContext*>();
  return *contexts;
}

}  // namespace

std::string libmpv_not_found_message() {
  return std::string(platform::kLibmpvFileName) + " wasn't found next to the app.";
}

std::string missing_symbol_error(std::string_view symbol, std::string_view loader_text) {
  return std::string(platform::kLibmpvFileName) + " is incomplete (" + std::string(symbol) + ": " +
         std::string(loader_text) + ")";
}

LibmpvSearch libmpv_search(const std::optional<fs::path>& program_folder, const fs::path& data_folder) {
  LibmpvSearch search{.files = {}, .system_name = platform::kLibmpvFileName};
  if (program_folder && !program_folder->empty()) {
    search.files.push_back(*program_folder / platform::kLibmpvFileName);
    search.files.push_back(*program_folder / "libmpv.so");
  }
  search.files.push_back(data_folder / platform::kLibmpvFileName);
  return search;
}

// The first file of the list that is a trusted regular file and loads.
std::optional<platform::DynamicLibrary> open_libmpv(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    if (!platform::is_trusted_library_file(file)) continue;
    Result<platform::DynamicLibrary> module = platform::DynamicLibrary::open_file(file);
    if (module.ok()) return std::move(module).value();
  }
  return std::nullopt;
}

void request_repaint_callback(void* data) {
  if (data == nullptr) return;
  auto* context = static_cast<RepaintContext*>(data);
  if (context->wake) context->wake();
}

Result<MpvCore> Mpv::start_core(const MpvInit& init) {
  return start_core(libmpv_search(platform::program_folder(), data_dir()), init);
}

Result<MpvCore> Mpv::start_core(const LibmpvSearch& search, const MpvInit& init) {
  std::optional<platform::DynamicLibrary> module = open_libmpv(search.files);
  if (!module) {
    Result<platform::DynamicLibrary> by_name = platform::DynamicLibrary::open_by_name(search.system_name);
    if (!by_name.ok()) return fail(libmpv_not_found_message());
    module = std::move(by_name).value();
  }

  auto inner = std::make_shared<MpvInner>();
  if (Status resolved = resolve_api(*module, inner->api); !resolved.ok()) return fail(resolved.error());
  const MpvApi& api = inner->api;

  // libmpv refuses to start unless numbers are read the C way. main sets it;
  // this start may run on a worker, so it is written only when not already so.
  if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr); numeric == nullptr || std::strcmp(numeric, "C") != 0) {
    std::setlocale(LC_NUMERIC, "C");
  }
  inner->handle = api.create();
  if (inner->handle == nullptr) return fail(kPlayerStartFailed);
  // From here on libmpv may run threads of its own: it is never unloaded.
  module->keep_loaded_for_process();
  inner->module = std::move(*module);

  for (const auto& [name, value] : start_options(init)) {
    api.set_option_string(inner->handle, to_cstring(name).c_str(), to_cstring(value).c_str());
  }
  if (api.initialize(inner->handle) < 0) {
    api.terminate_destroy(inner->handle);
    inner->handle = nullptr;
    return fail(kPlayerStartFailed);
  }
  if (!sound_output_opens(api, inner->handle)) {
    api.set_property_string(inner->handle, "ao", "null");
    inner->sound_failure_pending = true;
  }
  return MpvCore(std::move(inner), init);
}

Mpv Mpv::attach(MpvCore core, MpvHost host) {
  std::shared_ptr<MpvInner> inner = std::move(core.inner_);
  const MpvApi& api = inner->api;
  inner->repaint_ctx = new RepaintContext{std::move(host.wake)};
  repaint_contexts().push_back(inner->repaint_ctx);
  api.set_wakeup_callback(inner->handle, request_repaint_callback, inner->repaint_ctx);

  // The render context must exist before the first file is opened, or that
  // file plays without video; the window's GL context is current now.
  inner->gl_proc_address = host.gl_proc_address;
  if (inner->gl_proc_address == nullptr || !inner->gl.load(inner->gl_proc_address) ||
      !create_render_context(*inner)) {
    inner->render.failed = true;
  }
  return Mpv(std::move(inner));
}

void MpvCore::discard() {
  if (inner_ && inner_->handle != nullptr) inner_->api.terminate_destroy(std::exchange(inner_->handle, nullptr));
  inner_.reset();
}

}  // namespace kerno
