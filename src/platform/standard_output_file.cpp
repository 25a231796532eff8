#include "platform/standard_output_file.h"

#include "common/error.h"
#include "common/messages.h"

namespace brellnx {

void StandardOutputFile::write(std::string_view bytes) {
  if (const auto failed = writeToStandardOutput(bytes, StreamForm::kBytes)) {
    throw systemError(Operation::kWrite, path_, failed->reason, failed->kind);
  }
}

RunError standardOutputError(const FailedCall& failed) {
  FailedCall call = failed;
  call.operation = Operation::kWrite;
  return RunError(standardOutputFailure(failed.reason), std::move(call));
}

void writeStandardOutputOrFail(std::string_view bytes) {
  if (const auto failed = writeToStandardOutput(bytes, StreamForm::kText)) {
    throw standardOutputError(*failed);
  }
}

}  // namespace brellnx
