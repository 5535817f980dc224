// Runs the analysis of many projects on a pool of worker threads. Each
// project file is read by one task, then each of its members is scanned by a
// task of its own (CurrentProjectPath is per thread: every task sets its
// thread's to its project's path), so one large project keeps every worker
// busy. The worker that finishes a project also renders its part of the
// output (with a single worker the calling thread does, meanwhile); the
// calling thread writes the parts in list order, each as soon as it and all
// before it are done. The output is therefore the same for every number of
// workers, and only a window of projects is held at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/project_sources.h"
#include "cli/report_printer.h"
#include "cli/worker_pool.h"

namespace larkspan::cli {

// Told, on the calling thread, how far the run is.
class ProgressListener {
  public:
    virtual ~ProgressListener() = default;
    // done of total projects reported; current is a project being read.
    virtual void Update(std::size_t done, std::size_t total, const std::string& current) = 0;
    virtual void Finish() = 0;
};

// Returns the totals and problems of the report; the member_files that no
// project lists are scanned after the last project and reported as
// unlisted. A worker's unexpected exception (not a larkspan::Error, which
// the report holds) is rethrown here, as is one of the writer's. The
// workers are threads of pool (one of jobs threads made for the run when
// none is given).
ReportSummary RunReport(const ProjectList& projects, unsigned jobs, ReportPrinter& printer,
                        ReportWriter& out, ProgressListener* progress = nullptr,
                        const MemberFileList& member_files = {}, WorkerPool* pool = nullptr);

unsigned DefaultJobs();  // the number of cores

}  // namespace larkspan::cli
