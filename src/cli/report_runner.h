// Runs the analysis of many projects on worker threads, one project per
// thread at a time (CurrentProjectPath is per thread). The worker that
// analysed a project also renders its part of the output (with a single
// worker the calling thread does, meanwhile); the calling thread writes the
// parts in list order, each as soon as it and all before it are done. The output is therefore the
// same for every number of workers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/project_sources.h"
#include "cli/report_printer.h"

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
// the report holds) is rethrown here, as is one of the writer's.
ReportSummary RunReport(const std::vector<ProjectSource>& projects, unsigned jobs,
                        ReportPrinter& printer, ReportWriter& out,
                        ProgressListener* progress = nullptr,
                        const std::vector<MemberFileSource>& member_files = {});

unsigned DefaultJobs();  // the number of cores

}  // namespace larkspan::cli
