#pragma once
// The durable commit point: the one call a business step makes after its
// last write and before it tells the user that something is saved (a
// booking, a payment, a settlement, a user, a setting).
//
// Writes of the table store reach the operating system at once, so other
// stations see them and a killed process loses nothing; but only the disk
// survives a power cut. durable_commit() commits every work area of the
// station and then makes every table and index file the station wrote
// since the last durable commit reach the disk (fdatasync), the files it
// closed meanwhile included, and after that every folder in which a file
// took its name by a rename (pack, reindex, a new table), so the new name
// cannot outlive its data.
//
// Use: take every lock, write in the fixed order, call durable_commit(),
// then say "saved". It costs one flush per file written (see bench/db);
// call it once per business step, not per record.

#include <filesystem>
#include <span>

#include "platform/db/work_areas.h"

namespace pelora::db {

// Throws DbError naming the file when the system refuses (the disk is
// gone, ...); the step must then not be reported as saved.
void durable_commit(WorkAreas& areas);

// The same, and also `files` written outside the work areas (a table just
// created with DbfFile::create, a file written by a table operation),
// together with their folders.
void durable_commit(WorkAreas& areas, std::span<const std::filesystem::path> files);

}  // namespace pelora::db
