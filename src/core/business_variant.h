#pragma once
// The business variant of the company (P_VERSION, read from the company
// table): "A" travel agency, "V1" and "V2" tour operator, "V3" broker.
// Every screen that behaves differently per variant asks here.

#include <string>
#include <string_view>

namespace pelora::core {

class Station;

class BusinessVariant {
 public:
  // Blanks around the text are ignored.
  explicit BusinessVariant(std::string_view p_version);

  bool is_agency() const { return text_ == "A"; }
  bool is_v1() const { return text_ == "V1"; }
  bool is_v2() const { return text_ == "V2"; }
  // Exactly "V3"; an unknown text is none of the four.
  bool is_v3() const { return text_ == "V3"; }
  bool is_tour_operator() const { return is_v1() || is_v2(); }
  // One of the four; the setup accepts nothing else.
  bool is_known() const { return is_agency() || is_v1() || is_v2() || is_v3(); }
  // The variant's text without blanks ("A", "V1", ...).
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The variant of the station's company, P_VERSION.
BusinessVariant business_variant(const Station& st);

}  // namespace pelora::core
