#pragma once
// The endpoints of the stored state and settings: /api/state,
// /api/state/change, /api/backups and /api/backup, /api/grave-save and
// /api/config, one unit each.
#include <functional>
#include <mutex>
#include <string>

#include "http/reply.h"
#include "state/config.h"
#include "state/state_db.h"
#include "util/result.h"

// The stores in the data folder, each request to one of them alone.
struct StateContext {
  explicit StateContext(const std::string& dir) : dataDir(dir) {}
  const std::string& dataDir;
  std::mutex stateLock;  // serialises /api/state and /api/state/change, the users of `db`
  StateDb db;
  std::mutex graveLock;  // serialises /api/grave-save
};

// The settings, and what the companion passes in: the checks of a pasted
// folder, the id of the picked save folder's root, and the record the
// endpoint answers with (the /api/info record).
struct ConfigContext {
  ConfigStore& config;
  const std::string& dataDir;
  std::function<Result<std::string>(const std::string& given)> saveFolder;
  std::function<Result<std::string>(const std::string& given)> gameFolder;
  std::string chosenRoot;
  std::function<Json()> info;
};

void getState(StateContext& ctx, const Req& req, Res& res);
// The stored state's tag as the reply's ETag (none when it can't be read:
// the page then just won't skip the next download). Under `stateLock`.
void setTag(StateContext& ctx, Res& res);
void postState(StateContext& ctx, const Req& req, Res& res);
void postStateChange(StateContext& ctx, const Req& req, Res& res);
void getBackups(StateContext& ctx, const Req& req, Res& res);
void getBackup(StateContext& ctx, const Req& req, Res& res);
void getGraveSave(StateContext& ctx, const Req& req, Res& res);
void putGraveSave(StateContext& ctx, const Req& req, Res& res);
void deleteGraveSave(StateContext& ctx, const Req& req, Res& res);
void apiConfig(ConfigContext& ctx, const Req& req, Res& res);
