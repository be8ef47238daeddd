// The PE reader both stand-in loaders share: it maps a 32-bit DLL's sections at an address of its
// own (never the preferred base, so every relocation is used), applies the base relocations its
// processor has, binds each import by name to the stand-in its `System` names, gives each section
// the protection its flags ask for, and finds exports by ordinal and by name, the version
// resource and the thread-local storage directory. Anything it does not know fails the load and
// says what it was.
#ifndef TUNELEDGER_TESTS_PE_LOADER_PE_IMAGE_H
#define TUNELEDGER_TESTS_PE_LOADER_PE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The calling convention of the Windows API and of a DLL's entry point: __stdcall on 32-bit x86,
// the one convention of 32-bit ARM on Windows CE.
#if defined(__i386__)
#define PE_WINAPI __attribute__((stdcall))
#else
#define PE_WINAPI
#endif

namespace pe {

// DllMain's reasons.
enum Reason : std::uint32_t { ProcessDetach = 0, ProcessAttach = 1, ThreadAttach = 2, ThreadDetach = 3 };

// Base relocation types.
enum Relocation : int { RelocationHighLow = 3, RelocationThumbMov32 = 7 };

// What a loader's system is: the images it takes and the stand-ins it binds their imports to.
struct System {
  std::uint16_t machine;                    // IMAGE_FILE_MACHINE_*
  const char* machine_name;                 // for messages: "THUMB (0x1C2)"
  std::vector<std::uint16_t> subsystems;    // the subsystems it loads
  std::vector<int> relocations;             // base relocation types beyond HIGHLOW it applies
  bool thumb_entry;                         // the entry point must be Thumb code (an odd address)
  // The stand-in for `function` of `dll`, or null when there is none (the load then fails).
  void* (*bind)(const std::string& dll, const std::string& function);
};

// The fixed part of the version resource (VS_FIXEDFILEINFO), as the image holds it.
struct FixedVersion {
  std::uint32_t file_high, file_low, product_high, product_low;
};

// The image's thread-local storage directory (IMAGE_TLS_DIRECTORY32), relocated: the template
// each thread's block starts as, where the loader writes the image's TLS index, and the callbacks
// called beside the entry point.
struct TlsDirectory {
  const std::uint8_t* template_start = nullptr;
  std::size_t template_bytes = 0;
  std::size_t zero_fill = 0;
  std::uint32_t* index = nullptr;
  std::vector<void*> callbacks;
};

class Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() { Unmap(); }

  // Reads and maps the DLL at `path` as `system` loads it; "" on success, else what stopped it
  // (and nothing mapped).
  std::string Map(const std::string& path, const System& system);
  // Gives the mapping back. The DLL's code and data are gone afterwards.
  void Unmap();
  bool Mapped() const { return base_ != nullptr; }

  // The entry point (DllMain or the C runtime's in front of it), called as the system calls it.
  using Entry = int(PE_WINAPI*)(void* instance, std::uint32_t reason, void* reserved);
  Entry EntryPoint() const { return reinterpret_cast<Entry>(base_ + entry_); }
  bool CallEntry(Reason reason, void* reserved = nullptr) const { return EntryPoint()(base_, reason, reserved) != 0; }

  // An export's address by ordinal or by name, or null.
  void* ByOrdinal(std::uint16_t ordinal) const;
  void* ByName(const std::string& name) const;

  // The version resource's fixed numbers; false if there is none.
  bool Version(FixedVersion& version) const;
  // The TLS directory; false if the image has none.
  bool Tls(TlsDirectory& tls) const;

  // What the load did: where, relocations applied (by type), imports bound ("DLL!function").
  std::uintptr_t Base() const { return reinterpret_cast<std::uintptr_t>(base_); }
  std::uint32_t PreferredBase() const { return preferred_base_; }
  std::uint32_t Size() const { return size_; }
  int HighLowRelocations() const { return high_low_; }
  int ThumbMov32Relocations() const { return thumb_mov32_; }
  const std::vector<std::string>& Imports() const { return imports_; }
  // The protection (PROT_*) each page was given.
  const std::vector<int>& PageProtections() const { return page_protections_; }

 private:
  std::string Load(const std::vector<std::uint8_t>& file, const System& system);
  std::string Relocate(const System& system);
  std::string Bind(const System& system);
  std::string Protect();
  template <typename T>
  T* At(std::uint32_t rva) const {
    return reinterpret_cast<T*>(base_ + rva);
  }
  bool Inside(std::uint32_t rva, std::uint32_t bytes) const { return rva <= size_ && bytes <= size_ - rva; }
  const std::uint8_t* Directory(int which) const;

  std::uint8_t* base_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t preferred_base_ = 0;
  std::uint32_t entry_ = 0;
  std::uint32_t headers_ = 0;  // file offset of the PE signature
  int high_low_ = 0;
  int thumb_mov32_ = 0;
  std::vector<std::string> imports_;
  std::vector<int> page_protections_;
};

}  // namespace pe

#endif
