#include "platform/sqlite/sqlite_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <vector>

namespace engine::sqlite_files {
namespace {

namespace fs = std::filesystem;

// Larger logs or files than this are not rebuilt in memory (the game's are a few pages).
constexpr uintmax_t kMaxImageBytes = 64u << 20;
constexpr uint32_t kWalMagic = 0x377f0682;
constexpr uint32_t kWalVersion = 3007000;
constexpr size_t kWalHeader = 32, kFrameHeader = 24, kDatabaseHeader = 100;
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

uint32_t big_endian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// SQLite's log checksum over `bytes` (a multiple of 8), continuing from s.
void checksum(const unsigned char* bytes, size_t size, bool big, uint32_t s[2]) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint32_t a, b;
    if (big) {
      a = big_endian(bytes + i);
      b = big_endian(bytes + i + 4);
    } else {
      std::memcpy(&a, bytes + i, 4);
      std::memcpy(&b, bytes + i + 4, 4);
      if constexpr (std::endian::native == std::endian::big) {
        a = __builtin_bswap32(a);
        b = __builtin_bswap32(b);
      }
    }
    s[0] += a + s[1];
    s[1] += b + s[0];
  }
}

enum class Read { Ok, Missing, TooLarge, Failed };

Read read_file(const fs::path& file, std::string& out, uintmax_t most) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return errno == ENOENT ? Read::Missing : Read::Failed;
  if (!S_ISREG(info.st_mode)) return Read::Failed;
  const auto size = static_cast<uintmax_t>(info.st_size);
  if (size > most) return Read::TooLarge;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Read::Failed;
  out.resize(size);
  in.read(out.data(), static_cast<std::streamsize>(size));
  out.resize(static_cast<size_t>(in.gcount()));
  return in.bad() ? Read::Failed : Read::Ok;
}

uint32_t page_size_of(const std::string& header) {
  const auto* p = reinterpret_cast<const unsigned char*>(header.data());
  const uint32_t size = uint32_t(p[16]) << 8 | p[17];
  return size == 1 ? 65536 : size;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Whether some connection, in this process or another, has the file's log index open: each
// holds a read lock on the index's lock bytes (120 to 128) for as long as it has it. Open file
// description locks see the locks of this process too.
bool log_in_use(const fs::path& file) {
  const std::string index = file.string() + "-shm";
  const int fd = ::open(index.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 120;
  lock.l_len = 9;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

bool create_private_folder(const fs::path& folder, std::error_code& error) {
  error.clear();
  if (folder.empty()) return true;
  if (fs::is_directory(folder, error)) return true;
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !create_private_folder(parent, error)) return false;
  if (::mkdir(folder.c_str(), 0700) != 0) {
    if (errno == EEXIST && fs::is_directory(folder, error)) return true;  // made meanwhile
    error.assign(errno, std::generic_category());
    return false;
  }
  ::chmod(folder.c_str(), 0700);  // whatever the umask took away
  return true;
}

void make_private(const fs::path& file) {
  // Only the group's and others' rights go: a file its user made read-only stays so.
  auto restrict = [](const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
      ::chmod(name.c_str(), info.st_mode & 0700);
  };
  // O_EXCL and O_NOFOLLOW: only a file that is missing is made, and never through a link.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);  // whatever the umask took away
    ::close(fd);
  } else {
    restrict(file.string());
  }
  for (const char* suffix : kCompanionSuffixes) restrict(file.string() + suffix);
}

uint32_t new_identity() {
  std::random_device random;
  uint32_t identity = 0;
  // Kept as a positive 32-bit number: the header's user version is signed.
  while (identity == 0) identity = random() & 0x7fffffff;
  return identity;
}

std::string stamp_sql(uint32_t identity) {
  return "PRAGMA user_version = " + std::to_string(identity);
}

uint32_t identity_of(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  uint32_t identity = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    identity = static_cast<uint32_t>(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return identity;
}

LogCheck check_log(const fs::path& file) {
  using Verdict = LogCheck::Verdict;
  std::string bytes;
  const Read main = read_file(file, bytes, kMaxImageBytes);
  const bool whole = main == Read::Ok;
  if (main == Read::Failed) return {Verdict::Unreadable, "the file cannot be read", {}};
  if (main == Read::Missing || (whole && bytes.size() < kDatabaseHeader)) {
    // No database yet: SQLite would build one from a log alone, or drop the log unkept.
    for (const char* suffix : {"-wal", "-journal"}) {
      struct stat info {};
      if (::stat((file.string() + suffix).c_str(), &info) == 0 && info.st_size > 0)
        return {Verdict::NotItsOwn, "a log lies beside a file that holds no database", {}};
    }
    return {};
  }
  if (main == Read::TooLarge) {  // its header is enough for the identity
    std::ifstream in(file, std::ios::binary);
    bytes.assign(kDatabaseHeader, '\0');
    in.read(bytes.data(), kDatabaseHeader);
    if (in.gcount() != static_cast<std::streamsize>(kDatabaseHeader))
      return {Verdict::Unreadable, "the file cannot be read", {}};
  }
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint32_t identity = big_endian(header + 60);
  const uint32_t page_size = page_size_of(bytes);

  // A hot rollback journal would be played back into the file; the game's files never have
  // one, as they keep a write-ahead log from the start.
  std::string journal;
  switch (read_file(file.string() + "-journal", journal, 8)) {
    case Read::Missing:
      break;
    case Read::Failed:
      return {Verdict::Unreadable, "its journal cannot be read", {}};
    case Read::TooLarge:
    case Read::Ok:
      if (journal.empty()) break;
      {
        std::ifstream in(file.string() + "-journal", std::ios::binary);
        char magic[8] = {};
        in.read(magic, 8);
        if (in.gcount() == 8 && std::memcmp(magic, kJournalMagic, 8) == 0)
          return {
              Verdict::NotItsOwn, "a rollback journal lies beside it, which it never makes", {}};
      }
      break;
  }

  std::string wal;
  const Read log = read_file(file.string() + "-wal", wal, kMaxImageBytes);
  if (log == Read::Missing) return {};
  if (log_in_use(file)) return {Verdict::InUse, {}, {}};
  switch (log) {
    case Read::Missing:
      return {};
    case Read::Failed:
      return {Verdict::Unreadable, "its log cannot be read", {}};
    case Read::TooLarge:
      return {Verdict::NotItsOwn, "its log is far larger than any the game writes", {}};
    case Read::Ok:
      break;
  }
  const auto* w = reinterpret_cast<const unsigned char*>(wal.data());
  if (wal.size() < kWalHeader) return {};
  const uint32_t magic = big_endian(w);
  const uint32_t wal_page = big_endian(w + 8);
  if ((magic & ~1u) != kWalMagic || big_endian(w + 4) != kWalVersion || wal_page < 512 ||
      wal_page > 65536 || (wal_page & (wal_page - 1)) != 0)
    return {};  // not a log SQLite would read: it is ignored and started again
  const bool big = magic & 1;
  uint32_t sum[2] = {0, 0};
  checksum(w, 24, big, sum);
  if (sum[0] != big_endian(w + 24) || sum[1] != big_endian(w + 28)) return {};

  // The frames SQLite takes: those that match the header's salts and checksum chain, up to
  // the last commit among them.
  struct Frame {
    uint32_t page;
    size_t offset;
  };
  std::vector<Frame> frames;
  size_t committed = 0;
  uint32_t pages_after = 0;
  for (size_t at = kWalHeader; at + kFrameHeader + wal_page <= wal.size();
       at += kFrameHeader + wal_page) {
    const unsigned char* frame = w + at;
    if (std::memcmp(frame + 8, w + 16, 8) != 0) break;  // salts of an earlier log
    const uint32_t page = big_endian(frame);
    if (page == 0) break;
    checksum(frame, 8, big, sum);
    checksum(frame + kFrameHeader, wal_page, big, sum);
    if (sum[0] != big_endian(frame + 16) || sum[1] != big_endian(frame + 20)) break;
    frames.push_back({page, at + kFrameHeader});
    if (const uint32_t size = big_endian(frame + 4); size != 0) {
      committed = frames.size();
      pages_after = size;
    }
  }
  frames.resize(committed);
  if (frames.empty()) return {};
  if (wal_page != page_size)
    return {Verdict::NotItsOwn, "its log is of another page size than the file", {}};

  LogCheck result;
  if (identity == 0) {
    result.verdict = Verdict::Unproven;
  } else {
    // Every commit of the file's own carries its header, stamped with its identity; only the
    // file's first commits, made before it had one, carry none. A log that is folded into the
    // file but not yet started again still holds those.
    bool stamped = false;
    for (const Frame& frame : frames) {
      if (frame.page != 1) continue;
      const uint32_t stamp = big_endian(w + frame.offset + 60);
      if (stamp != identity && (stamp != 0 || stamped))
        return {Verdict::NotItsOwn, "its log belongs to another database", {}};
      stamped = stamp == identity;
    }
    if (!stamped) return {Verdict::NotItsOwn, "its log was not written by this file's own", {}};
    result.verdict = Verdict::Own;
  }
  if (whole && uintmax_t(pages_after) * wal_page <= kMaxImageBytes) {
    std::string image = std::move(bytes);
    image.resize(size_t(pages_after) * wal_page, '\0');
    for (const Frame& frame : frames) {
      if (frame.page > pages_after) continue;
      image.replace(size_t(frame.page - 1) * wal_page, wal_page, wal, frame.offset, wal_page);
    }
    // An in-memory image reads as a file of its own, without a log.
    image[18] = image[19] = 1;
    result.image = std::move(image);
  }
  return result;
}

Database open_image(const std::string& image, std::string& error) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : "out of memory";
    sqlite3_close_v2(raw);
    return nullptr;
  }
  Database db(raw);
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size() ? image.size() : 1));
  if (!copy) {
    error = "out of memory";
    return nullptr;
  }
  std::memcpy(copy, image.data(), image.size());
  const int rc = sqlite3_deserialize(raw, "main", copy, image.size(), image.size(),
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(raw);
    return nullptr;
  }
  return db;
}

std::optional<fs::path> aside_name(const fs::path& file, const std::string& tag,
                                   std::error_code& error) {
  error.clear();
  const std::string base = file.string() + tag + "-" + timestamp();
  fs::path target = base;
  // Taken: something (even a dangling link) stands there; an error other than "not found"
  // stops the search.
  auto taken = [&](const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0) return true;
    if (errno != ENOENT) error.assign(errno, std::generic_category());
    return false;
  };
  for (int n = 2;; ++n) {
    bool used = taken(target.string());
    // The names of the files that go with it must be free too.
    for (const char* suffix : kCompanionSuffixes) used = used || taken(target.string() + suffix);
    if (error) return std::nullopt;
    if (!used) return target;
    target = base + "-" + std::to_string(n);
  }
}

std::optional<fs::path> move_aside(const fs::path& file, const std::string& tag,
                                   std::error_code& error) {
  auto target = aside_name(file, tag, error);
  if (!target) return std::nullopt;
  fs::rename(file, *target, error);
  if (error) return std::nullopt;
  for (const char* suffix : kCompanionSuffixes) {
    fs::path companion = file.string() + suffix;
    std::error_code ignored;
    if (fs::exists(companion, ignored)) fs::rename(companion, target->string() + suffix, ignored);
  }
  return target;
}

std::optional<fs::path> keep_log_aside(const fs::path& file, const std::string& tag,
                                       std::error_code& error) {
  auto target = aside_name(file, tag, error);
  if (!target) return std::nullopt;
  if (fs::exists(file, error)) fs::copy_file(file, *target, error);
  if (error) return std::nullopt;
  for (const char* suffix : kCompanionSuffixes) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, error)) fs::rename(companion, target->string() + suffix, error);
    if (error) return std::nullopt;
  }
  return target;
}

}  // namespace engine::sqlite_files
