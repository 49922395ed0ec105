#include "core/screens.h"

#include <stdexcept>

#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/work_area_source.h"

namespace pelora::core {
namespace {

expr::Type type_of(db::FieldType t) {
  switch (t) {
    case db::FieldType::Numeric: return expr::Type::Number;
    case db::FieldType::Date: return expr::Type::Date;
    case db::FieldType::Logical: return expr::Type::Logical;
    default: return expr::Type::Text;
  }
}

bool filled(const VarList::Var& v) {
  struct Visit {
    bool operator()(const std::string* s) const { return !text::alltrim(*s).empty(); }
    bool operator()(const double* d) const { return *d != 0; }
    bool operator()(const text::Date* d) const { return !d->empty(); }
    bool operator()(const bool* b) const { return *b; }
    bool operator()(const ui::FieldBinding& b) const {
      const expr::Value v = b.get();
      if (v.is_text()) return !text::alltrim(v.text()).empty();
      if (v.is_number()) return v.number() != 0;
      if (v.is_date()) return !v.date().empty();
      return v.is_logical() && v.logical();
    }
  };
  return std::visit(Visit{}, v.ref);
}

}  // namespace

ui::Field& FormFields::operator[](std::string_view name) const {
  const std::string want = text::upper(name);
  for (const auto& [n, f] : fields_)
    if (text::upper(n) == want) return *f;
  throw std::out_of_range("no form field " + std::string(name));
}

void say_labels(ui::Form& form, std::span<const FormLabel> labels) {
  for (const FormLabel& l : labels) form.say(l.row, l.col, l.text);
}

ui::FieldBinding record_binding(db::WorkArea& area, std::string_view name) {
  const std::uint32_t recno = area.recno();
  db::WorkArea* a = &area;
  const db::FieldRef f = area.field(name);
  const db::FieldDesc& d = area.field_desc(f);
  ui::FieldBinding b;
  b.type = type_of(d.type);
  b.width = d.width;
  b.decimals = d.type == db::FieldType::Numeric ? d.decimals : -1;
  // By record number: the form may wait for keys while a hot-key window
  // moves the area.
  b.get = [a, f, recno] {
    if (a->recno() != recno) a->go_to(recno);
    return a->get(f);
  };
  b.set = [a, f, recno](const expr::Value& v) {
    if (a->recno() != recno) a->go_to(recno);
    a->put(f, v);
    a->commit();
  };
  return b;
}

FormFields add_fields(ui::Form& form, db::WorkArea& area, std::span<const FormItem> items) {
  FormFields out;
  for (const FormItem& it : items)
    out.add(it.name, form.get(it.row, it.col, record_binding(area, it.name), it.picture));
  return out;
}

FormFields add_fields(ui::Form& form, const VarList& vars, std::span<const FormItem> items, FormOrigin at) {
  FormFields out;
  for (FormItem it : items) {
    it.row += at.row;
    it.col += at.col;
    const VarList::Var* v = vars.find(it.name);
    if (!v) throw std::out_of_range("no form variable " + std::string(it.name));
    ui::Field* f = nullptr;
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, ui::FieldBinding>)
            f = &form.get(it.row, it.col, r, it.picture);
          else if constexpr (std::is_same_v<R, double*>)
            f = &form.get(it.row, it.col, *r, it.picture, v->width, v->decimals);
          else
            f = &form.get(it.row, it.col, *r, it.picture);
        },
        v->ref);
    out.add(it.name, *f);
  }
  return out;
}

std::string filter_text(std::span<const FilterPart> parts, const VarList& vars) {
  std::string out;
  for (const FilterPart& p : parts) {
    const VarList::Var* v = vars.find(p.var);
    if (!v) throw std::out_of_range("no form variable " + std::string(p.var));
    if (!filled(*v)) continue;
    if (!out.empty()) out += " .and. ";
    out += p.condition;
  }
  return out;
}

ui::Browse::Handler handler_of(Station& st, const BrowseKeys& keys) {
  return [&st, &keys](ui::Browse& grid, int mode, int column) -> int {
    if (keys.first)
      if (const std::optional<int> r = keys.first(grid, mode, column)) return *r;
    switch (mode) {
      case ui::Browse::kIdle:
        if (keys.idle) keys.idle(grid);
        return ui::Browse::kContinue;
      case ui::Browse::kHitTop:
      case ui::Browse::kHitBottom:
      case ui::Browse::kEmpty:
        if (keys.edge_tone) TON(st, *keys.edge_tone);
        if (mode == ui::Browse::kEmpty && keys.idle) keys.idle(grid);
        return ui::Browse::kContinue;
      default: break;
    }
    const int k = st.console.last_key();
    if (const auto it = keys.keys.find(k); it != keys.keys.end()) return it->second(grid, column);
    if (k == console::key::kEsc && keys.esc_leaves) return ui::Browse::kAbort;
    if (k == console::key::kEnter && keys.enter_leaves) return ui::Browse::kAbort;
    if (keys.other) return keys.other(grid, column);
    return ui::Browse::kContinue;
  };
}

int run_browse(Station& st, db::WorkArea& area, const BrowseSpec& spec, const BrowseKeys& keys) {
  std::vector<ui::BrowseColumn> cols;
  for (const BrowseCol& c : spec.columns) {
    cols.push_back(ui::area_column(area, std::string(c.heading), c.expression, std::string(c.picture)));
    cols.back().editor = c.editor;
  }
  ui::WorkAreaSource source(area);
  ui::Browse grid(st.console, source, spec.top, spec.left, spec.bottom, spec.right, std::move(cols), spec.options);
  return grid.run(handler_of(st, keys));
}

}  // namespace pelora::core
