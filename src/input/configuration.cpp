#include "input/configuration.h"

#include <array>
#include <string>

#include "input/notices.h"
#include "input/text_reader.h"

namespace brellnx {

void readConfiguration(RunState& state, FileSystem& files, BreakCheck& breaks) {
  TextReader reader(files, kConfigurationFile);
  std::array<std::string, 5> items;
  for (std::string& item : items) {
    breaks.check(Checkpoint::kBeforeRead);
    try {
      item = reader.readItem();
    } catch (const TextReader::NothingLeft&) {
      std::string why = std::string(kConfigurationFile) + ": an item is missing (five are needed)";
      // Unix line ends join the lines into one item, which is the likelier cause.
      if (const std::size_t line = reader.firstLoneLineFeedLine())
        why += "; " + loneLineFeeds(line);
      throw RunError(why);
    }
  }
  reader.close();

  RunConfig& config = state.config;
  config.boardName = std::move(items[0]);
  config.spareItem = std::move(items[1]);
  config.monoScreenPath = std::move(items[2]);
  config.ansiScreenPath = std::move(items[3]);
  config.scoresFrom.store(items[4]);
}

}  // namespace brellnx
