#pragma once

// What the track list shows of a rip's result in each row: an icon's kind and the words that go
// into its tooltip and, for screen readers, into the row's accessible description.

#include "jobs/job_interfaces.h"

#include <QIcon>
#include <QString>

namespace korvala {

enum class RowOutcome {
    Confirmed, // written, and AccurateRip holds the same checksums
    Written,   // written without a read problem, unconfirmed by the database
    Doubtful,  // written, with unconfirmed or unreadable frames or a checksum the database lacks
    Failed,
    Skipped, // skipped or stopped by the user
};

struct RowOutcomeText {
    RowOutcome kind = RowOutcome::Failed;
    QString text;
};

RowOutcomeText DescribeRowOutcome(const TrackResult& result);

// The style's icon for `kind`.
QIcon RowOutcomeIcon(RowOutcome kind);

} // namespace korvala
