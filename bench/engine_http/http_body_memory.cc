// Peak memory of large bodies through HttpClient: a 16 MiB upload (multipart from memory, multipart from a
// file, a file body) and a 16 MiB download (into bytes, into a file), each measured in a process of its own
// against a server in another process, so that only the client's memory counts. Prints the peak resident size
// above the size before the request, as a multiple of the payload; the goal is about 1x for bodies held in
// memory and a small constant for bodies streamed from or to files.
//
//   build-rel/bench/bench_engine_http_memory                  # every case, 16 MiB
//   build-rel/bench/bench_engine_http_memory download         # one case
//   build-rel/bench/bench_engine_http_memory --benchmark_filter=upload --benchmark_repetitions=5
//   VELMORA_BENCH_MIB=64 build-rel/bench/bench_engine_http_memory   # another payload size
#include <libsoup/soup.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_flags.h"
#include "bench/support/process_memory.h"
#include "engine/async/spawn.h"
#include "engine/http/http_client.h"

namespace {

namespace http = velmora::engine::http;
using velmora::engine::Task;

// The payload size: 16 MiB, or VELMORA_BENCH_MIB.
const std::size_t kPayload = [] {
  const char* mib = std::getenv("VELMORA_BENCH_MIB");
  const long value = mib ? std::strtol(mib, nullptr, 10) : 16;
  return static_cast<std::size_t>(value > 0 && value <= 1024 ? value : 16) << 20;
}();

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Serves /upload (reads and drops the body) and /download (the payload) until killed.
[[noreturn]] void serve(int reportFd) {
  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  static const std::string payload(kPayload, 'd');
  soup_server_add_handler(
      server, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
        soup_server_message_set_status(message, 200, nullptr);
        if (std::strcmp(path, "/download") == 0) {
          soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_STATIC,
                                           payload.data(), payload.size());
        } else {
          soup_server_message_set_response(message, "application/json", SOUP_MEMORY_STATIC, "{}", 2);
        }
      },
      nullptr, nullptr);
  GSList* uris = soup_server_get_uris(server);
  const std::string url =
      "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (write(reportFd, url.c_str(), url.size() + 1) < 0) _exit(1);
  for (;;) g_main_context_iteration(nullptr, TRUE);
}

void run(Task<http::HttpResponse> request) {
  bool done = false;
  velmora::engine::spawn(
      [](Task<http::HttpResponse> inner, bool& finished) -> Task<void> {
        try {
          (void)co_await std::move(inner);
        } catch (const std::exception& error) {
          std::printf("  failed: %s\n", error.what());
        }
        finished = true;
      }(std::move(request), done),
      "bench");
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

std::string scratchFile(const char* name) {
  return std::string(g_get_tmp_dir()) + "/velmora-bench-" + std::to_string(getpid()) + "-" + name;
}

// Written a piece at a time, so that making the file does not count as the upload's memory.
std::string payloadFile() {
  const std::string path = scratchFile("upload");
  std::ofstream out(path, std::ios::binary);
  const std::string piece(1 << 20, 'f');
  for (std::size_t written = 0; written < kPayload; written += piece.size()) out << piece;
  return path;
}

// Each case builds its body (counted in "before") and sends one request.
const std::map<std::string, std::function<Task<http::HttpResponse>(http::HttpClient&)>>& cases() {
  static const std::map<std::string, std::function<Task<http::HttpResponse>(http::HttpClient&)>> all = {
      {"upload-multipart-memory",
       [](http::HttpClient& client) {
         http::MultipartBody form;
         form.files.push_back({"file", "rec.wav", "audio/wav", std::string(kPayload, 'a')});
         return client.post("/upload", std::move(form));
       }},
      {"upload-multipart-file",
       [](http::HttpClient& client) {
         const std::string path = payloadFile();
         http::MultipartBody form;
         form.files.push_back({"file", "rec.wav", "audio/wav", {}, path});
         return client.post("/upload", std::move(form));
       }},
      {"upload-file",
       [](http::HttpClient& client) {
         const std::string path = payloadFile();
         return client.post("/upload", http::RequestBody(http::FileBody{path, "audio/wav"}));
       }},
      {"download-bytes",
       [](http::HttpClient& client) {
         return client.get("/download",
                           {.responseType = http::ResponseType::bytes, .maxResponseBytes = 2 * kPayload});
       }},
      {"download-file",
       [](http::HttpClient& client) {
         http::HttpOptions options{.maxResponseBytes = 2 * kPayload};
         options.downloadPath = scratchFile("download");
         return client.get("/download", std::move(options));
       }},
  };
  return all;
}

void measure(const std::string& name, const std::string& url) {
  http::HttpClient client({.baseUrl = url});
  const long before = velmora::bench::residentKiB();
  const long peakBefore = peakKiB();
  Task<http::HttpResponse> request = cases().at(name)(client);
  const long built = velmora::bench::residentKiB();
  run(std::move(request));
  const long peak = peakKiB();
  const double payloadKiB = static_cast<double>(kPayload) / 1024;
  std::printf("%-24s body built: +%5.1fx  peak above the start: %5.1fx of %zu MiB (peak before %ld MiB)\n",
              name.c_str(), (built - before) / payloadKiB, (peak - before) / payloadKiB, kPayload >> 20,
              peakBefore / 1024);
  for (const char* file : {"upload", "download"}) std::remove(scratchFile(file).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const pid_t server = fork();
  if (server == 0) serve(pipeFds[1]);
  char url[128] = {};
  if (read(pipeFds[0], url, sizeof url - 1) <= 0) return 1;

  const velmora::bench::BenchFlags flags = velmora::bench::readBenchFlags(argc, argv);
  std::vector<std::string> names;
  for (const auto& [name, start] : cases())
    if (flags.selects(name)) names.push_back(name);
  int status = 0;
  for (int run = 0; run < flags.runs(1); ++run) {
    for (const std::string& name : flags.ordered(names)) {
      // A process per case: the peak resident size only ever grows.
      const pid_t child = fork();
      if (child == 0) {
        measure(name, url);
        std::fflush(stdout);
        _exit(0);
      }
      waitpid(child, &status, 0);
    }
  }
  kill(server, SIGTERM);
  waitpid(server, &status, 0);
  return 0;
}
