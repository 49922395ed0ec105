#include "core/typed_row.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/catalogue.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/sys/clock.h"
#include "support/temp_dir.h"

namespace pelora::core {
namespace {

using pelora::text::Date;

// One constant with its type letter, as the catalogue states fields.
struct Seen {
  std::string_view name;
  char type;
  int width, decimals, index;
};
template <class T, char C>
Seen seen(const db::Field<T, C>& f) {
  return {f.name, C, f.width, f.decimals, f.index};
}

// The constants agree with the catalogue table their tag names: the tag's
// field list is the catalogue's own, and each constant (every type, and
// every group code walks in a loop) has the name, type, width, decimals and
// position the catalogue gives that name.
template <class Tag>
void expect_agrees(const std::vector<Seen>& constants) {
  const TableDef* t = find_table(Tag::name);
  ASSERT_NE(t, nullptr) << Tag::name;
  EXPECT_EQ(t->fields.data(), Tag::fields.data()) << Tag::name;
  EXPECT_EQ(t->fields.size(), Tag::fields.size()) << Tag::name;
  for (const Seen& c : constants) {
    const FieldDef* f = find_field(*t, c.name);
    ASSERT_NE(f, nullptr) << Tag::name << "." << c.name;
    EXPECT_EQ(c.type, f->type) << c.name;
    EXPECT_EQ(c.width, f->width) << c.name;
    EXPECT_EQ(c.decimals, f->decimals) << c.name;
    EXPECT_EQ(&t->fields[static_cast<std::size_t>(c.index)], f) << c.name;
  }
}

TEST(FieldConstants, AgreeWithTheCatalogue) {
  std::vector<Seen> line = {seen(pl::BCH_NR),   seen(pl::BCH_ART),    seen(pl::BCH_DAT),
                            seen(pl::LST_PRS),  seen(pl::TIX_MARK),   seen(pl::HTLEKPRS_2),
                            seen(pl::ABR_A_NR), seen(pl::STORNO_DAT), seen(pl::VRABATT)};
  for (std::size_t i = 0; i < pl::kLegs.size(); ++i) {
    const pl::LegFields& l = pl::kLegs[i];
    for (const Seen& s : {seen(l.FLG_CODE), seen(l.FLG_NR), seen(l.VON), seen(l.NACH), seen(l.VIA),
                          seen(l.ABFLGDAT), seen(l.FLG_TAG), seen(l.ABFLUG), seen(l.ANKUNFT), seen(l.BEM),
                          seen(l.FG), seen(l.TIX_FB)}) {
      EXPECT_TRUE(s.name.starts_with(kLegPrefixes[i])) << s.name;
      line.push_back(s);
    }
  }
  for (int n = 1; n <= 3; ++n) {
    const std::string d = std::to_string(n);
    const pl::PriceSlotFields& r = pl::kRefunds[static_cast<std::size_t>(n - 1)];
    const pl::PriceSlotFields& p = pl::kDifferences[static_cast<std::size_t>(n - 1)];
    const std::tuple<std::string_view, std::string> names[] = {
        {r.amount.name, "RCKERST" + d}, {r.date.name, "RCK_DAT" + d},  {r.note.name, "RCK_NTZ" + d},
        {r.anr.name, "RCK_ANR" + d},    {r.vnr.name, "RCK_VNR" + d},   {r.rnr.name, "RCK_RNR" + d},
        {p.amount.name, "PRS_DIF" + d}, {p.date.name, "PDF_DAT" + d},  {p.note.name, "PDF_NTZ" + d},
        {p.anr.name, "PDF_ANR" + d},    {p.vnr.name, "PDF_VNR" + d},   {p.rnr.name, "PDF_RNR" + d}};
    for (const auto& [got, want] : names) EXPECT_EQ(got, want);
  }
  // The second hotel's fields are the first's with "_2" (two with "HTL2_").
  const pl::HotelFields& h1 = pl::kHotels[0];
  const pl::HotelFields& h2 = pl::kHotels[1];
  const std::tuple<std::string_view, std::string_view> hotels[] = {
      {h1.code.name, h2.code.name}, {h1.hotel.name, h2.hotel.name}, {h1.kat.name, h2.kat.name},
      {h1.verpf.name, h2.verpf.name}, {h1.zim.name, h2.zim.name},   {h1.bett.name, h2.bett.name},
      {h1.bem.name, h2.bem.name},   {h1.von.name, h2.von.name},     {h1.bis.name, h2.bis.name},
      {h1.prs.name, h2.prs.name},   {h1.ekprs.name, h2.ekprs.name}};
  for (const auto& [one, two] : hotels) EXPECT_EQ(std::string(one) + "_2", two);
  EXPECT_EQ(h2.zusx.name, "HTL2_ZUSX");
  EXPECT_EQ(h2.zus1.name, "HTL2_ZUS1");
  expect_agrees<PlTable>(line);

  std::vector<Seen> invoice = {seen(rech::RECH_NR), seen(rech::RECH_DAT), seen(rech::BEMERKUNG),
                               seen(rech::ABR_A_NR)};
  for (int n = 1; n <= 8; ++n) {
    const rech::DepositFields& d = rech::kDeposits[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(d.amount.name, "ANZAHLNG_" + std::to_string(n));
    EXPECT_EQ(d.date.name, "ZAHL_DAT_" + std::to_string(n));
    EXPECT_EQ(d.art.name, "ZAHL_ART_" + std::to_string(n));
    invoice.insert(invoice.end(), {seen(d.amount), seen(d.date), seen(d.art)});
  }
  expect_agrees<RechTable>(invoice);

  std::vector<Seen> users = {seen(einstell::BENUTZER), seen(einstell::SV), seen(einstell::MWST),
                             seen(einstell::SVC_HASH)};
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(einstell::kFlags[static_cast<std::size_t>(n - 1)].name, "B" + std::to_string(n));
    users.push_back(seen(einstell::kFlags[static_cast<std::size_t>(n - 1)]));
  }
  expect_agrees<EinstellTable>(users);

  expect_agrees<KxTable>({seen(kx::DATUM), seen(kx::CODE), seen(kx::BETRAG), seen(kx::RABATT)});
}

// Every table tag names its catalogue table's own field list, and every
// table with fields (structure copies included) has a tag for its list.
template <class... Tag>
void expect_tags_cover_the_catalogue(TableTags<Tag...>) {
  (expect_agrees<Tag>({}), ...);
  for (const TableDef& t : all_tables()) {
    if (t.fields.empty()) continue;
    const bool tagged = ((t.fields.data() == Tag::fields.data()) || ...);
    EXPECT_TRUE(tagged) << t.name;
  }
}

TEST(FieldConstants, EveryTableHasItsTag) { expect_tags_cover_the_catalogue(AllTableTags{}); }

// A table of a catalogue structure in a temporary directory, open in area 1.
struct Table {
  explicit Table(std::span<const FieldDef> fields) : areas(clock) {
    areas.set_search_path({dir.path()});
    db::DbfFile::create(dir / "T.DBF", to_field_specs(fields));
    EXPECT_TRUE(areas.use(1, "T", db::OpenMode::Exclusive));
  }
  db::WorkArea& a() { return areas.area(1); }
  pelora::testing::TempDir dir;
  sys::VirtualClock clock;
  db::WorkAreas areas;
};

// A value for field i that fits its width, differs from its neighbours'
// and from a blank field's.
void fill(auto& row, std::size_t i, const FieldDef& d) {
  using Tag = typename std::remove_cvref_t<decltype(row)>::table;
  const int at = static_cast<int>(i);
  switch (d.type) {
    case 'C': {
      std::string v = std::to_string(i) + std::string(d.name);
      row.set(db::Field<Tag, 'C'>{d.name, at, d.width, d.decimals}, v.substr(0, d.width));
      break;
    }
    case 'N': {
      const double v = static_cast<double>(i % 9 + 1) + (d.decimals > 0 ? 0.5 : 0.0);
      row.set(db::Field<Tag, 'N'>{d.name, at, d.width, d.decimals}, v);
      break;
    }
    case 'D':
      row.set(db::Field<Tag, 'D'>{d.name, at, d.width, d.decimals},
              *Date::from_ymd(2020, static_cast<int>(i % 12) + 1, static_cast<int>(i % 28) + 1));
      break;
    default:
      row.set(db::Field<Tag, 'L'>{d.name, at, d.width, d.decimals}, i % 2 == 0);
  }
}

template <class Tag>
void expect_round_trip() {
  SCOPED_TRACE(std::string(Tag::name));
  Table t(Tag::fields);
  Row<Tag> written;
  for (std::size_t i = 0; i < Tag::fields.size(); ++i) fill(written, i, Tag::fields[i]);
  ASSERT_TRUE(t.a().append_blank());
  written.write(t.a());
  t.a().commit();
  t.a().go_top();
  Row<Tag> read;
  read.read(t.a());
  for (std::size_t i = 0; i < Tag::fields.size(); ++i) {
    const FieldDef& d = Tag::fields[i];
    const int at = static_cast<int>(i);
    switch (d.type) {
      case 'C': {
        const db::Field<Tag, 'C'> f{d.name, at, d.width, d.decimals};
        EXPECT_EQ(read[f], written[f]) << d.name;
        EXPECT_TRUE(read.assigned(f)) << d.name;
        break;
      }
      case 'N': {
        const db::Field<Tag, 'N'> f{d.name, at, d.width, d.decimals};
        EXPECT_EQ(read[f], written[f]) << d.name;
        break;
      }
      case 'D': {
        const db::Field<Tag, 'D'> f{d.name, at, d.width, d.decimals};
        EXPECT_EQ(read[f], written[f]) << d.name;
        break;
      }
      default: {
        const db::Field<Tag, 'L'> f{d.name, at, d.width, d.decimals};
        EXPECT_EQ(read[f], written[f]) << d.name;
      }
    }
  }
}

template <class... Tag>
void expect_round_trips(TableTags<Tag...>) {
  (expect_round_trip<Tag>(), ...);
}

TEST(TypedRow, WholeRowWrittenThenReadGivesBackEveryField) { expect_round_trips(AllTableTags{}); }

// A row writes only the fields it was given: the others keep the blanks of
// the appended record (a number written as 0 would not be blank).
TEST(TypedRow, WritesOnlyTheFieldsItWasGiven) {
  Table t(PlTable::fields);
  PlRow row;
  row.set(pl::NAME, "MEIER");
  row.set(pl::LST_PRS, 12.5);
  ASSERT_TRUE(t.a().append_blank());
  row.write(t.a());
  t.a().commit();
  t.a().go_top();
  const std::string_view raw = t.a().raw_record();
  const std::string expected_name = "MEIER" + std::string(19, ' ');
  std::size_t blanks = 0;
  for (const db::FieldDesc& d : t.a().fields()) {
    const std::string_view bytes = raw.substr(static_cast<std::size_t>(d.offset), static_cast<std::size_t>(d.width));
    if (d.name == "NAME") EXPECT_EQ(bytes, expected_name);
    else if (d.name == "LST_PRS") EXPECT_EQ(bytes, "     12.50");
    else blanks += bytes.find_first_not_of(' ') == std::string_view::npos;
  }
  EXPECT_EQ(blanks, PlTable::fields.size() - 2);
}

// A table whose structure differs from the catalogue's (an older file, or
// one with the fields in another order) is read and written by name.
TEST(TypedRow, OtherStructuresAreAddressedByName) {
  const FieldDef older[] = {{"BETRAG", 'N', 10, 2}, {"RECH_NR", 'N', 7, 0}};
  Table t(older);
  ASSERT_TRUE(t.a().append_blank());
  t.a().set(rech::RECH_NR, 4711);
  t.a().set(rech::BETRAG, 99.5);
  t.a().commit();
  EXPECT_EQ(t.a().num("RECH_NR"), 4711);
  EXPECT_EQ(t.a().get(rech::BETRAG), 99.5);
  EXPECT_FALSE(t.a().has(rech::ABR_A_NR));

}

// An invoice table made before ABR_A_NR was added: a row reads it when told
// the field may be missing, and leaves that field out; any other missing
// field is an error.
TEST(TypedRow, ReadsAnOlderStructureWithoutTheFieldsItMayLack) {
  const std::vector<FieldDef> older(RechTable::fields.begin(), RechTable::fields.end() - 1);
  Table t(older);
  ASSERT_TRUE(t.a().append_blank());
  t.a().set(rech::BETRAG, 10.25);
  t.a().commit();
  RechRow row;
  row.read(t.a(), rech::ABR_A_NR);
  EXPECT_EQ(row[rech::BETRAG], 10.25);
  EXPECT_TRUE(row.assigned(rech::BETRAG));
  EXPECT_FALSE(row.assigned(rech::ABR_A_NR));
  RechRow strict;
  EXPECT_THROW(strict.read(t.a()), db::DbError);
}

}  // namespace
}  // namespace pelora::core
