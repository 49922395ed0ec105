#include "cashbooks/cashbooks.h"

#include "core/registry.h"

namespace pelora::cashbooks {

bool KASSE_OP(core::Station& st, std::string_view, std::string_view, int) {
  core::not_available(st);
  return false;
}

bool ENTF(core::Station& st, std::string_view, std::string_view, int) {
  core::not_available(st);
  return false;
}

bool KASSE_NTX(core::Station& st, std::string_view, std::string_view, int) {
  core::not_available(st);
  return false;
}

void K_INFO(core::Station& st, double) { core::not_available(st); }
void ZA(core::Station& st, PaymentVars&) { core::not_available(st); }
void ZA_MENUX(core::Station& st, PaymentVars&) { core::not_available(st); }
void UEBERNAHME(core::Station& st, BookRow&) { core::not_available(st); }
void KASSE_REP(core::Station& st, const BookRow&) { core::not_available(st); }

bool GEFX(text::Date, text::Date, text::Date, text::Date) { throw core::NotBuilt("GEFX"); }

}  // namespace pelora::cashbooks
