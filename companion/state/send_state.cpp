#include "state/send_state.h"

void sendState(Res& res, std::unique_ptr<StateReader> reader) {
  std::shared_ptr<StateReader> from = std::move(reader);
  res.status = 200;
  res.set_chunked_content_provider("application/json", [from](size_t, httplib::DataSink& sink) {
    std::string piece, err;
    if (from->next(piece, err)) return sink.write(piece.data(), piece.size());
    if (!err.empty()) return false;
    sink.done();
    return true;
  });
}
