#pragma once
// A record of named fields for expression tests and benchmarks: a Scope whose
// accessors read the fields' current values, as the table store's accessors
// read the current record of a work area.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/expr/scope.h"
#include "platform/expr/value.h"

namespace pelora::expr::testing {

class FakeRecord final : public Scope {
 public:
  // REQUIRES: upper-case names. Changing a field later keeps its type.
  void set(const std::string& name, Value v, NumberFormat f = {}) {
    fields_[name] = Field{std::move(v), f};
  }
  Value& at(const std::string& name) { return fields_.at(name).v; }
  // "alias->field" goes to `other`.
  void add_alias(const std::string& alias, const FakeRecord* other) { aliases_[alias] = other; }

  std::unique_ptr<Accessor> find(std::string_view name) const override {
    auto it = fields_.find(std::string(name));
    if (it == fields_.end()) return nullptr;
    return std::make_unique<FieldAccessor>(&it->second);
  }

  std::unique_ptr<Accessor> find_qualified(std::string_view alias,
                                           std::string_view name) const override {
    auto it = aliases_.find(std::string(alias));
    return it == aliases_.end() ? nullptr : it->second->find(name);
  }

 private:
  struct Field {
    Value v;
    NumberFormat f;
  };
  class FieldAccessor final : public Accessor {
   public:
    explicit FieldAccessor(const Field* f) : f_(f) {}
    Type type() const override { return f_->v.type(); }
    std::string_view text() const override { return f_->v.text(); }
    double number() const override { return f_->v.number(); }
    text::Date date() const override { return f_->v.date(); }
    bool logical() const override { return f_->v.logical(); }
    NumberFormat number_format() const override { return f_->f; }

   private:
    const Field* f_;
  };

  std::map<std::string, Field> fields_;  // node-based: addresses stay put
  std::map<std::string, const FakeRecord*> aliases_;
};

class FixedClock final : public TimeSource {
 public:
  text::Date day;
  int seconds = 0;
  text::Date today() const override { return day; }
  int seconds_since_midnight() const override { return seconds; }
};

}  // namespace pelora::expr::testing
