/*
 * Draws the next BCH_NR through draw_next, retrying the lock `retries` times.
 */
#include "core/booking_number.h"

namespace pelora::core {

NumberDraw draw_booking_number(db::WorkArea& pl, int retries) {
  return draw_next(pl, kBookingNumber, db::WaitPolicy::retries(retries));
}

}  // namespace pelora::core
