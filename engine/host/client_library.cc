#include "engine/host/client_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::engine {

namespace {

// The symbol's address, or nullptr with the loader's reason in `reason`.
void* findSymbol(void* handle, const char* name, std::string& reason) {
  dlerror();
  void* symbol = dlsym(handle, name);
  const char* loaderReason = dlerror();
  if (loaderReason) {
    reason = loaderReason;
    return nullptr;
  }
  if (!symbol) reason = std::string(name) + " is null";
  return symbol;
}

// Why the library cannot be started with this host, or empty when it can.
std::string versionMismatch(void* handle) {
  std::string reason;
  void* symbol = findSymbol(handle, kClientAbiVersionSymbol, reason);
  // A build from before the version existed, or a library that is no application of this program.
  if (!symbol) {
    return "it does not say which version of the engine's interface it was built for (" + reason +
           "), so it comes from another build than this program";
  }
  int version = reinterpret_cast<ClientAbiVersionFunction>(symbol)();
  if (version == kClientAbiVersion) return {};
  return "it was built for version " + std::to_string(version) +
         " of the engine's interface, and this program for version " + std::to_string(kClientAbiVersion) +
         "; a program and its application library must come from the same build";
}

// The tables the loader reads once, to relocate the library (DT_RELA and DT_RELR): 3.6 MB of the application
// library's, which stay mapped and count in the process's resident memory long after. Their whole pages are
// given back; a page read again later comes back from the file. Only pages of the library's read-only
// segments are given back, and nothing of a library whose text the loader wrote to (DT_TEXTREL), so that no
// page that holds anything but the file's bytes is ever dropped.
struct LoadTables {
  uintptr_t base = 0;
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;  // start, size: in the library's addresses
  bool textRelocations = false;
};

LoadTables loadTablesOf(const link_map& map) {
  LoadTables tables;
  tables.base = map.l_addr;
  uintptr_t rela = 0, relaSize = 0, relr = 0, relrSize = 0;
  for (const ElfW(Dyn)* entry = map.l_ld; entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_RELA:
        rela = entry->d_un.d_ptr;
        break;
      case DT_RELASZ:
        relaSize = entry->d_un.d_val;
        break;
      case DT_RELR:
        relr = entry->d_un.d_ptr;
        break;
      case DT_RELRSZ:
        relrSize = entry->d_un.d_val;
        break;
      case DT_TEXTREL:
        tables.textRelocations = true;
        break;
      case DT_FLAGS:
        tables.textRelocations |= (entry->d_un.d_val & DF_TEXTREL) != 0;
        break;
      default:
        break;
    }
  }
  // The loader writes the load address into some of these entries and not into others.
  auto add = [&](uintptr_t start, uintptr_t size) {
    if (!start || !size) return;
    tables.ranges.emplace_back(start >= map.l_addr ? start - map.l_addr : start, size);
  };
  add(rela, relaSize);
  add(relr, relrSize);
  return tables;
}

// Whether [start, end) (library addresses) lies inside one read-only segment of the library at `base`.
bool inReadOnlySegment(uintptr_t base, uintptr_t start, uintptr_t end) {
  struct Search {
    uintptr_t base, start, end;
    bool found;
  } search{base, start, end, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_addr != s->base) return 0;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type == PT_LOAD && segment.p_flags == PF_R && s->start >= segment.p_vaddr &&
              s->end <= segment.p_vaddr + segment.p_memsz) {
            s->found = true;
          }
        }
        return 1;
      },
      &search);
  return search.found;
}

void releaseLoadTables(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return;
  const LoadTables tables = loadTablesOf(*map);
  if (tables.textRelocations) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const auto& [start, size] : tables.ranges) {
    const uintptr_t from = (start + page - 1) & ~(page - 1);
    const uintptr_t to = (start + size) & ~(page - 1);
    if (to <= from || !inReadOnlySegment(tables.base, start, start + size)) continue;
    madvise(reinterpret_cast<void*>(tables.base + from), to - from, MADV_DONTNEED);
  }
}

}  // namespace

ClientEntryFunction loadClientEntry(const std::string& path, std::string& error) {
  const std::string intro = "Cannot load the application library " + path + ": ";
  dlerror();
  // Lazily: the library and those that come with it (ICU, protobuf, librsvg, ...) bind their calls as they
  // make them, as the program's own do, which takes a good part of the load off the start. Its data
  // references are bound here whatever the mode, a library linked to bind everything at load (-z now) fails
  // here on any missing symbol, and one from another build is refused by the version check below.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = intro + (reason ? reason : "the library could not be opened");
    return nullptr;
  }
  std::string reason;
  void* entry = findSymbol(handle, kClientEntrySymbol, reason);
  if (entry) reason = versionMismatch(handle);
  if (!entry || !reason.empty()) {
    error = intro + reason;
    dlclose(handle);
    return nullptr;
  }
  releaseLoadTables(handle);
  return reinterpret_cast<ClientEntryFunction>(entry);
}

}  // namespace velmora::engine
