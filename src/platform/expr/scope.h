#pragma once
// Name resolution. An expression is compiled once against scopes that turn
// each name into an Accessor; evaluation then only calls the accessors, which
// read the current value (the current record of a work area, the current value
// of a variable). Nothing is looked up by name while evaluating.
//
// The table store implements Scope for the fields of a work area (bare names)
// and for "alias->field"; the variable registry (variables.h) implements it for
// memory variables.

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/expr/value.h"

namespace pelora::expr {

// How STR() without a width shows a number: the width and decimals of the
// field it came from. -1 means "not known" (STR then uses 10 integer digits,
// and the decimals a computed value needs).
struct NumberFormat {
  int width = -1;
  int decimals = -1;
};

// Reads one named value each time it is asked. An accessor may be called
// millions of times, so it must not allocate.
class Accessor {
 public:
  virtual ~Accessor() = default;

  // The type of every value this accessor delivers; Type::Nil when the type
  // is only known at run time (then value() is called instead of the typed
  // readers).
  virtual Type type() const = 0;

  // The typed readers; only the one matching type() is called. They may throw
  // ExprError (Kind::Runtime) when the value can no longer be read; leave its
  // source empty and the Expr being evaluated fills in its own text.
  // text(): the returned bytes stay valid until the source changes (the record
  // is re-read, the variable is assigned) or the accessor is called again.
  virtual std::string_view text() const { return {}; }
  virtual double number() const { return 0; }
  virtual text::Date date() const { return {}; }
  virtual bool logical() const { return false; }

  // The value whatever its type; the default calls the typed reader.
  virtual void value(Value& out) const;
  // The same without a copy where the accessor holds a Value (a variable of
  // any type): that one, valid as long as text() would be; otherwise
  // value(scratch), and scratch is returned.
  virtual const Value& value_ref(Value& scratch) const {
    value(scratch);
    return scratch;
  }

  // A date field of a record: the eight bytes it is stored as ("yyyymmdd"),
  // in place, so that comparing it with a date needs no date made of them
  // on every record (date() is what they mean, text::from_dtos). nullptr
  // when the value is not stored that way.
  virtual const char* stored_date() const { return nullptr; }
  // Whether stored_date() may answer at all; asked once, while compiling.
  virtual bool stores_dates() const { return false; }

  // For numbers: the field's width and decimals, if it has any.
  virtual NumberFormat number_format() const { return {}; }
};

class Scope {
 public:
  virtual ~Scope() = default;

  // REQUIRES: `name` is upper case.
  // An accessor for `name`, or nullptr when this scope does not know it.
  virtual std::unique_ptr<Accessor> find(std::string_view name) const = 0;

  // REQUIRES: `alias` and `name` are upper case.
  // An accessor for "alias->name", or nullptr when unknown. The default knows
  // no aliases.
  virtual std::unique_ptr<Accessor> find_qualified(std::string_view alias,
                                                   std::string_view name) const;
};

// Several scopes asked in order; the first that knows a name wins.
// REQUIRES: the scopes outlive the chain and every accessor found through it.
class ScopeChain final : public Scope {
 public:
  ScopeChain(std::initializer_list<const Scope*> scopes);
  std::unique_ptr<Accessor> find(std::string_view name) const override;
  std::unique_ptr<Accessor> find_qualified(std::string_view alias,
                                           std::string_view name) const override;

 private:
  std::vector<const Scope*> scopes_;  // null entries are skipped
};

// Today's date and the time of day for DATE(), TIME() and SECONDS(). The
// station fills it from its clock, so tests can set the day.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual text::Date today() const = 0;
  // 0 .. 86399
  virtual int seconds_since_midnight() const = 0;
};

}  // namespace pelora::expr
