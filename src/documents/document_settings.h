#pragma once
// Company settings of the booking documents (invoices, confirmations,
// registrations, reminders, the ticket order) and of the vouchers. Each is
// off or empty by default; registered by documents/install.cpp.

#include "core/settings.h"

namespace pelora::documents {

// The price column and the fare total carry surcharge 1; no separate
// "FLUGZUSCHLAG +" row; "GESAMTBETRAG =" and "OFFENER BETRAG =".
inline constexpr core::Flag kMergedSurchargeLayout{"merged flight surcharge layout"};
// "TICKET SERVICE CHARGE +" and "DIVERSE +" for the service charge and the
// insurance rows.
inline constexpr core::Flag kAlternativeChargeLabels{"alternative charge labels"};
// Never the common hotel block: every passenger row carries its hotels.
inline constexpr core::Flag kHotelDetailsPerPassenger{"hotel details per passenger"};
// The address block right under the letterhead (without letterhead three
// rows higher than the address row).
inline constexpr core::Flag kCompactAddressBlock{"compact address block"};
// The title four rows under the info block instead of one.
inline constexpr core::Flag kDocumentHeaderOffset{"document header offset"};
// "Bearbeiter   :" with the user's name in the info block of the documents
// (and the vouchers).
inline constexpr core::Flag kClerkLineOnDocuments{"clerk line on documents"};
// The travel conditions five rows down instead of two.
inline constexpr core::Flag kClosingTextSpacing{"closing text spacing"};
// Pitch 10 and margin 0 before the deposit and due rows of invoices.
inline constexpr core::Flag kPitchResetBeforeClosing{"pitch reset before closing block"};
// Texts of the installation, printed as they are stored (lines separated by
// "|" or a line end). "%VER%" in the VAT note stands for the operator.
inline constexpr core::TextSetting kInvoiceVatNote{"invoice VAT note", ""};
inline constexpr core::TextSetting kTravelRegistrationDisclaimer{"travel registration disclaimer", ""};
inline constexpr core::TextSetting kSignatureDeclaration{"signature declaration", ""};
inline constexpr core::TextSetting kFareRulesNote{"fare rules note", ""};

// The documents entry: the default of "Anzahlung (%) ?" outside editions
// "V1"/"V2"; the due date as days after the booking date (empty: none);
// one copy more than asked on the printer.
inline constexpr core::TextSetting kDepositPercentage{"deposit percentage", "15"};
inline constexpr core::TextSetting kInvoiceDueDays{"invoice due days", ""};
inline constexpr core::Flag kExtraInvoiceCopy{"extra invoice copy"};

}  // namespace pelora::documents
