// The loading of an application library: once it is loaded, the pages of the tables the loader relocated it
// with are no longer resident, and what those tables relocated stays as they made it.
#include "engine/host/client_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

namespace velmora::engine {
namespace {

// Whether the page at `address` is mapped into this process now (the present bit of /proc/self/pagemap).
bool resident(uintptr_t address) {
  const long page = sysconf(_SC_PAGESIZE);
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) ADD_FAILURE() << "no /proc/self/pagemap";
  uint64_t entry = 0;
  const off_t at = static_cast<off_t>(address / static_cast<uintptr_t>(page) * sizeof entry);
  const bool read = pread(fd, &entry, sizeof entry, at) == static_cast<ssize_t>(sizeof entry);
  close(fd);
  EXPECT_TRUE(read);
  return (entry >> 63) & 1;
}

// The library's table of relocations with addends, as its dynamic section gives it: start (in this process)
// and size.
std::pair<uintptr_t, uintptr_t> relocationTable(void* handle) {
  link_map* map = nullptr;
  EXPECT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0);
  uintptr_t start = 0, size = 0;
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_RELA) start = entry->d_un.d_ptr;
    if (entry->d_tag == DT_RELASZ) size = entry->d_un.d_val;
  }
  if (start < map->l_addr) start += map->l_addr;
  return {start, size};
}

TEST(ClientLibrary, TheRelocationTablesPagesAreGivenBackOnceLoadedAndWhatTheyRelocatedStays) {
  std::string error;
  ASSERT_NE(loadClientEntry(HOST_TEST_CLIENT_TABLES, error), nullptr) << error;
  void* handle = dlopen(HOST_TEST_CLIENT_TABLES, RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);

  const auto [start, size] = relocationTable(handle);
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t end = (start + size) & ~(page - 1);
  ASSERT_GE((end - first) / page, 16u) << "the test application's table should span many pages";
  for (uintptr_t at = first; at < end; at += page) EXPECT_FALSE(resident(at)) << "page at " << at - start;

  // The relocated pointers are intact, and the table reads as the file has it when it is read again.
  const auto* table =
      static_cast<const std::array<const char*, 4096>*>(dlsym(handle, "velmora_test_pointer_table"));
  const auto text = reinterpret_cast<const char* (*)()>(dlsym(handle, "velmora_test_pointer_text"));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(text, nullptr);
  for (std::size_t i = 0; i < table->size(); ++i) ASSERT_EQ((*table)[i], text() + i) << "entry " << i;
  // The first entry that begins on a page that was given back.
  const auto* relocations = reinterpret_cast<const ElfW(Rela)*>(start);
  const std::size_t index = (first - start + sizeof(ElfW(Rela)) - 1) / sizeof(ElfW(Rela));
  EXPECT_EQ(ELF64_R_TYPE(relocations[index].r_info), static_cast<uint64_t>(R_X86_64_RELATIVE));
  EXPECT_TRUE(resident(first));
}

}  // namespace
}  // namespace velmora::engine
