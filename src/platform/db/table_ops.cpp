#include "platform/db/table_ops.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/db/condition.h"
#include "platform/db/field_codec.h"
#include "platform/db/file_mode.h"
#include "platform/db/work_areas.h"
#include "platform/text/strings.h"

namespace pelora::db {

namespace fs = std::filesystem;

namespace {

std::vector<FieldSpec> specs_of(WorkArea& src, const std::vector<std::string>& names) {
  std::vector<FieldSpec> out;
  auto add = [&](const FieldDesc& d) {
    out.push_back({d.name, d.type, d.width, d.decimals});
  };
  if (names.empty()) {
    for (const FieldDesc& d : src.fields()) add(d);
  } else {
    for (const std::string& n : names) add(src.field_desc(src.field(n)));
  }
  return out;
}

// Writes a file under a temporary name next to the target and gives it the
// target's name only when complete and on disk, so neither a crash, a power
// cut nor a cancel ever leaves a half-written file under that name. The new
// file keeps the mode and group of the one it replaces (a data folder shared
// through a group stays writable for the other stations), and carries the
// writer's mark until it has taken its name (sys/temp_files.h): what a
// stopped writer left is removed by the next start of a station.
class TempFile {
 public:
  explicit TempFile(fs::path target) : temp_(std::move(target)) {
    if (!temp_) throw DbError(temp_.target().filename().string() + ": cannot create");
    // The stream has a descriptor of its own, so the mark outlives it.
    const int fd = ::dup(temp_.fd());
    f_ = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
    if (f_ == nullptr) {
      if (fd >= 0) ::close(fd);
      throw DbError(temp_.target().filename().string() + ": cannot create");
    }
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
  }
  ~TempFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void write(const void* p, std::size_t n) { std::fwrite(p, 1, n, f_); }
  void write_at(std::size_t at, const void* p, std::size_t n) {
    std::fflush(f_);
    std::fseek(f_, static_cast<long>(at), SEEK_SET);
    std::fwrite(p, 1, n, f_);
  }
  // Flushes the file (to disk when durable) and closes the stream; it still
  // has its temporary name (path()) and mark, and is removed by the
  // destructor unless renamed meanwhile.
  void finish(Durability durability = Durability::Durable) {
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_) &&
              (durability == Durability::WorkFile || ::fdatasync(::fileno(f_)) == 0);
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (!ok) fail();
  }
  const fs::path& path() const { return temp_.path(); }
  // finish() and the rename to the target.
  void commit(Durability durability = Durability::Durable) {
    finish(durability);
    if (temp_.put_in_place(true, false)) fail();
  }

 private:
  [[noreturn]] void fail() {
    temp_.discard();
    throw DbError(temp_.target().filename().string() + ": cannot write");
  }

  sys::MarkedTemp temp_;
  std::FILE* f_ = nullptr;
};

// Sort-key bytes of one field: texts and dates as stored (blank dates
// first), numbers by value, descending keys with every byte inverted.
void append_sort_key(const FieldDesc& d, const char* rec, bool descending, std::string& out) {
  std::size_t start = out.size();
  if (d.type == FieldType::Numeric) {
    double v = parse_number({rec + d.offset, static_cast<std::size_t>(d.width)});
    if (v == 0) v = 0;  // -0 sorts as 0
    auto bits = std::bit_cast<std::uint64_t>(v);
    bits = (bits & (std::uint64_t{1} << 63)) ? ~bits : bits | (std::uint64_t{1} << 63);
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>(bits >> (8 * i)));
  } else {
    out.append(rec + d.offset, static_cast<std::size_t>(d.width));
  }
  if (descending)
    for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
}

std::unique_ptr<Condition> compile_condition(WorkArea& a, std::string_view condition) {
  if (text::is_blank(condition)) return nullptr;
  return std::make_unique<Condition>(a, condition);
}

}  // namespace

void copy_structure(WorkArea& src, const fs::path& target, const std::vector<std::string>& fields) {
  std::vector<FieldSpec> specs = specs_of(src, fields);
  DbfFile::create(target, specs);
}

void copy_structure(WorkArea& src, sys::MarkedTemp& temp, const std::vector<std::string>& fields) {
  DbfFile::create_in(temp, specs_of(src, fields));
}

namespace {

// Writes the visible records of `src` for which `condition` holds, ordered
// by `keys`, into `out` as a table of the same structure. The number of
// records written, or -1 when `cancel` said so.
std::int64_t write_sorted(WorkArea& src, TempFile& out, const std::string& target_name,
                          const std::vector<SortKey>& keys, std::string_view condition,
                          const std::function<bool()>& cancel) {
  if (keys.empty()) throw DbError(src.table_name() + ": sort without a key");
  std::vector<const FieldDesc*> key_fields;
  for (const SortKey& k : keys) key_fields.push_back(&src.field_desc(src.field(k.field)));
  std::unique_ptr<Condition> cond = compile_condition(src, condition);

  // Collect (key, record number) of the records to write; ties keep the
  // order they were read in.
  std::string keybuf, k;
  std::vector<std::uint32_t> recnos;
  std::size_t key_size = 0;
  bool cancelled = false;
  WorkAreas::CurrentScope cur(src.owner(), src);
  src.scan([&](const char* rec, std::uint32_t recno) {
    if ((recnos.size() & 1023) == 1023 && cancel && cancel()) {
      cancelled = true;
      return false;
    }
    if (cond && !cond->holds(rec)) return true;
    k.clear();
    for (std::size_t i = 0; i < keys.size(); ++i)
      append_sort_key(*key_fields[i], rec, keys[i].descending, k);
    key_size = k.size();
    keybuf += k;
    recnos.push_back(recno);
    return true;
  });
  if (cancelled) return -1;
  std::vector<std::uint32_t> order(recnos.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const char* kb = keybuf.data();
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(kb + std::size_t(a) * key_size, kb + std::size_t(b) * key_size, key_size) <
           0;
  });

  std::vector<FieldSpec> specs = specs_of(src, {});
  std::vector<std::uint8_t> header = build_header(specs, 1900, 1, 1, target_name);
  const TableHeader& sh = src.file()->header();
  encode_date_and_count(header.data() + kDateAndCountOffset, 0, sh.year, sh.month, sh.day);
  out.write(header.data(), header.size());
  std::vector<char> rec(src.file()->record_length());
  std::uint32_t written = 0;
  for (std::uint32_t i : order) {
    if ((written & 1023) == 1023 && cancel && cancel()) return -1;
    src.file()->read_record(recnos[i], rec.data());
    out.write(rec.data(), rec.size());
    ++written;
  }
  char eofb = static_cast<char>(kEndOfFile);
  out.write(&eofb, 1);
  std::uint8_t dc[kDateAndCountSize];
  encode_date_and_count(dc, written, sh.year, sh.month, sh.day);
  out.write_at(kDateAndCountOffset, dc, sizeof dc);
  return written;
}

}  // namespace

std::int64_t sort_to(WorkArea& src, const fs::path& target, const std::vector<SortKey>& keys,
                     std::string_view condition, const std::function<bool()>& cancel,
                     Durability durability) {
  if (keys.empty()) throw DbError(src.table_name() + ": sort without a key");
  DbfFile::ensure_not_open(target);
  TempFile out(target);
  const std::int64_t written =
      write_sorted(src, out, target.filename().string(), keys, condition, cancel);
  if (written < 0) return -1;
  out.commit(durability);
  return written;
}

std::uint32_t sort_in_place(WorkArea& area, const std::vector<SortKey>& keys) {
  if (!area.used()) throw DbError("SORT: no table open");
  if (!area.exclusive()) throw DbError(area.table_name() + ": sorting in place needs an exclusive open");
  // Attached indexes would point at the old record numbers after the swap.
  if (area.index_count() > 0)
    throw DbError(area.table_name() + ": a table with indexes is not sorted in place");
  area.commit();
  area.set_order(0);
  area.clear_filter();
  const std::uint32_t count = area.file()->refresh_count();
  TempFile out(area.table_path());
  const std::int64_t written = write_sorted(area, out, area.table_name(), keys, {}, {});
  // Every record has to be in the copy that replaces the table.
  if (written != static_cast<std::int64_t>(count))
    throw DbError(area.table_name() + ": " + std::to_string(written) + " of " +
                  std::to_string(count) + " records sorted");
  out.finish();
  // Renamed over the table under its exclusive lock (no other open slips in
  // between); the file and its folder reach the disk at the next durable
  // commit, the copy itself already has.
  area.file()->replace_with(out.path());
  area.go_top();
  return count;
}

std::uint64_t append_from(WorkArea& dst, const fs::path& source, std::string_view condition,
                          const std::vector<std::string>& fields) {
  if (!dst.used()) throw DbError("APPEND FROM: no table open");
  WorkArea src(dst.owner(), 0);
  OpenResult r = src.open(source, OpenMode::Shared, "APPEND_SRC");
  if (!r) throw DbError(r.message);
  std::unique_ptr<Condition> cond = compile_condition(src, condition);

  // Fields matched by name; only fields of the same type are carried over.
  struct Map {
    const FieldDesc* from;
    const FieldDesc* to;
    bool reformat;
  };
  std::vector<Map> map;
  for (const FieldDesc& d : dst.fields()) {
    if (!fields.empty() &&
        std::none_of(fields.begin(), fields.end(),
                     [&](const std::string& n) { return field_name_key(n) == d.name; }))
      continue;
    int si = src.field_index(d.name);
    if (si < 0) continue;
    const FieldDesc& s = src.fields()[static_cast<std::size_t>(si)];
    if (s.type != d.type) continue;
    bool reformat =
        d.type == FieldType::Numeric && (s.width != d.width || s.decimals != d.decimals);
    map.push_back({&s, &d, reformat});
  }

  std::vector<char> rec(dst.file()->record_length());
  std::uint64_t n = 0;
  WorkAreas::CurrentScope cur(dst.owner(), src);
  src.scan([&](const char* s, std::uint32_t) {
    if (cond && !cond->holds(s)) return true;
    std::memcpy(rec.data(), dst.file()->blank_record().data(), rec.size());
    rec[0] = s[0] == kDeletedMark ? kDeletedMark : kActiveMark;
    for (const Map& m : map) {
      std::string_view in(s + m.from->offset, static_cast<std::size_t>(m.from->width));
      char* out = rec.data() + m.to->offset;
      if (m.reformat)
        format_number(parse_number(in), out, m.to->width, m.to->decimals);
      else
        format_text(in, out, m.to->width);
    }
    if (!dst.append_record({rec.data(), rec.size()}, false))
      throw DbError(dst.table_name() + ": append refused (table locked by another station)");
    ++n;
    return true;
  });
  dst.commit();
  return n;
}

std::uint64_t copy_to_delimited(WorkArea& src, const fs::path& target,
                                const std::vector<std::string>& fields,
                                std::string_view condition) {
  std::vector<const FieldDesc*> cols;
  if (fields.empty()) {
    for (const FieldDesc& d : src.fields()) cols.push_back(&d);
  } else {
    for (const std::string& n : fields) cols.push_back(&src.field_desc(src.field(n)));
  }
  std::unique_ptr<Condition> cond = compile_condition(src, condition);
  TempFile out(target);
  std::string line;
  std::uint64_t n = 0;
  WorkAreas::CurrentScope cur(src.owner(), src);
  src.scan([&](const char* rec, std::uint32_t) {
    if (cond && !cond->holds(rec)) return true;
    line.clear();
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const FieldDesc& d = *cols[i];
      std::string_view v(rec + d.offset, static_cast<std::size_t>(d.width));
      if (i > 0) line += ',';
      switch (d.type) {
        case FieldType::Character:
          line += '"';
          line += text::rtrim(v);
          line += '"';
          break;
        default: line += text::alltrim(v); break;
      }
    }
    line += "\r\n";
    out.write(line.data(), line.size());
    ++n;
    return true;
  });
  out.commit();
  return n;
}

}  // namespace pelora::db
