#include "platform/ui/viewer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>

#include "platform/text/strings.h"

namespace pelora::ui {
namespace key = console::key;

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Cuts a byte stream into display lines: LF ends a line (CR, and the soft
// return 0x8D before LF, are dropped), a line longer than the line length
// is wrapped after its last blank (or at the length), a final 0x1A ends the
// text. The index and the reader run the same splitter, so they always
// agree on where line n begins.
class Splitter {
 public:
  // on_line(start offset, text); text only when collecting. Returns false
  // to stop.
  using Sink = std::function<bool(std::uint64_t, std::string_view)>;

  Splitter(int line_length, std::uint64_t start, bool collect, Sink sink)
      : limit_(static_cast<std::size_t>(line_length)), start_(start), collect_(collect), sink_(std::move(sink)) {}

  // Feeds bytes that begin at file offset `at`. Returns false once the sink
  // asked to stop or the end marker came.
  bool feed(const char* p, std::size_t n, std::uint64_t at) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      const std::uint64_t off = at + i;
      if (c == '\n') {
        if (!emit(off + 1)) return false;
        continue;
      }
      if (c == '\r' || c == 0x8D) continue;
      if (c == 0x1A) {
        if (len_ > 0) emit_raw(off);
        ended_by_stop_ = true;
        return false;
      }
      if (len_ == limit_) {
        // This byte does not fit: break after the last blank, else here.
        if (blank_len_ >= 2) {  // a blank in the first column does not count
          const std::size_t carried = len_ - blank_len_;
          const std::uint64_t next_start = blank_next_;
          std::string rest;
          if (collect_) {
            rest = text_.substr(blank_len_);
            text_.resize(blank_len_);
          }
          if (!emit_raw(next_start)) return false;
          len_ = carried;
          if (collect_) text_ = std::move(rest);
        } else {
          if (!emit_raw(off)) return false;
        }
      }
      if (c == ' ') {
        blank_len_ = len_ + 1;
        blank_next_ = off + 1;
      }
      ++len_;
      if (collect_) text_ += static_cast<char>(c);
    }
    return true;
  }

  // The last line when the text does not end with a line end.
  void finish() {
    if (!ended_by_stop_ && len_ > 0) emit_raw(0);
  }

 private:
  bool emit(std::uint64_t next_start) { return emit_raw(next_start); }

  bool emit_raw(std::uint64_t next_start) {
    const bool go_on = sink_(start_, text_);
    start_ = next_start;
    len_ = 0;
    blank_len_ = 0;
    text_.clear();
    if (!go_on) ended_by_stop_ = true;
    return go_on;
  }

  std::size_t limit_;
  std::uint64_t start_;
  bool collect_;
  Sink sink_;
  std::size_t len_ = 0;
  std::size_t blank_len_ = 0;      // length up to and including the last blank
  std::uint64_t blank_next_ = 0;   // offset after that blank
  std::string text_;
  bool ended_by_stop_ = false;
};

// Runs the splitter over the file from `from` until it stops.
void split_file(const std::filesystem::path& path, std::uint64_t from, Splitter& splitter) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  in.seekg(static_cast<std::streamoff>(from));
  std::array<char, kChunk> buf{};
  std::uint64_t at = from;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    if (!splitter.feed(buf.data(), got, at)) return;
    at += got;
  }
  splitter.finish();
}

}  // namespace

LineIndex::LineIndex(const std::filesystem::path& path, int line_length)
    : path_(path), line_length_(std::max(line_length, 1)) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return;
  std::ifstream probe(path_, std::ios::binary);
  if (!probe) return;
  readable_ = true;
  Splitter splitter(line_length_, 0, false, [this](std::uint64_t start, std::string_view) {
    if (lines_ % kStride == 0) starts_.push_back(start);
    ++lines_;
    return true;
  });
  split_file(path_, 0, splitter);
}

std::vector<std::string> LineIndex::read(std::size_t first, std::size_t count) const {
  std::vector<std::string> out;
  if (count == 0 || first >= lines_) return out;
  const std::size_t block = first / kStride;
  std::size_t n = block * kStride;
  Splitter splitter(line_length_, starts_[block], true, [&](std::uint64_t, std::string_view text) {
    if (n >= first) out.emplace_back(text);
    ++n;
    return out.size() < count && n < lines_;
  });
  split_file(path_, starts_[block], splitter);
  return out;
}

FileViewer::FileViewer(console::Console& console, int top, int left, int bottom, int right,
                       const std::filesystem::path& path, int line_length)
    : console_(console), top_(top), left_(left), bottom_(bottom), right_(right), index_(path, line_length) {}

void FileViewer::draw() {
  const int height = bottom_ - top_ + 1;
  const int width = right_ - left_ + 1;
  const console::Attr attr = console_.colours().standard();
  const std::vector<std::string> lines = index_.read(top_line_, static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    std::string_view shown;
    if (r < static_cast<int>(lines.size())) {
      const std::string& t = lines[static_cast<std::size_t>(r)];
      if (left_col_ < static_cast<int>(t.size())) shown = std::string_view(t).substr(static_cast<std::size_t>(left_col_));
    }
    std::string row = text::padr(shown, width);
    std::replace(row.begin(), row.end(), '\t', ' ');
    console_.write(top_ + r, left_, row, attr);
  }
}

ViewerResult FileViewer::run() {
  const int height = bottom_ - top_ + 1;
  const int width = right_ - left_ + 1;
  const std::size_t lines = index_.line_count();
  const std::size_t last_top = lines > static_cast<std::size_t>(height) ? lines - static_cast<std::size_t>(height) : 0;
  const int last_left = std::max(0, index_.line_length() - width);
  for (;;) {
    draw();
    console_.set_pos(top_, left_);
    const int k = console_.wait_key();
    switch (k) {
      case key::kEsc:
        return ViewerResult{k};
      case key::kUp:
        if (top_line_ > 0) --top_line_;
        break;
      case key::kDown:
        if (top_line_ < last_top) ++top_line_;
        break;
      case key::kPgUp:
        top_line_ = top_line_ > static_cast<std::size_t>(height) ? top_line_ - static_cast<std::size_t>(height) : 0;
        break;
      case key::kPgDn:
        top_line_ = std::min(last_top, top_line_ + static_cast<std::size_t>(height));
        break;
      case key::kCtrlPgUp:
      case key::kCtrlHome:
        top_line_ = 0;
        break;
      case key::kCtrlPgDn:
      case key::kCtrlEnd:
        top_line_ = last_top;
        break;
      case key::kLeft:
        if (left_col_ > 0) --left_col_;
        break;
      case key::kRight:
        if (left_col_ < last_left) ++left_col_;
        break;
      case key::kHome:
        left_col_ = 0;
        break;
      case key::kEnd:
        left_col_ = last_left;
        break;
      default:
        break;
    }
  }
}

}  // namespace pelora::ui
