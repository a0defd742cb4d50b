#include "engine/job.h"

// Placeholder until the generation engine lands.

namespace zelvoni {

JobStatus runJob(const JobSettings&, JobStats& stats, std::vector<ConversionIssue>&, std::string*)
{
    stats = {};
    return JobStatus::NoMatchingFiles;
}

std::string statusText(JobStatus, const std::string&) { return "Unknown error"; }
std::string summaryText(const JobStats&) { return {}; }

}  // namespace zelvoni
