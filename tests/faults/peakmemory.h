#pragma once

#include <QtGlobal>

/**
 * Starts measuring this process's peak memory: returns the resident memory in use now, in KiB,
 * which the peak is measured from. Where the system can lower the peak to it (Linux), a transient
 * peak before is forgotten; elsewhere (Windows) it still counts as part of the peak, which then
 * never hides what came after. -1 when the system does not tell.
 */
qint64 startPeakMeasurement();

/** This process's peak resident memory in KiB, or -1 when the system does not tell. */
qint64 peakMemoryKiB();
