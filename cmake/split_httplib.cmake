# Splits the vendored single-header cpp-httplib into declarations and one unit,
# the way its own split script does (the part between the two border lines is
# the implementation, its "inline " dropped), so the library compiles once
# instead of in every unit that includes it. Defines HTTPLIB_SPLIT_DIR.
#
# These local changes are made on the way, each checked to apply exactly once
# (a new release must be looked at again):
# - an unparsable Range header is ignored (RFC 9110) instead of answered 416
#   before any handler, so the request guard sees every request first;
# - the server's read time-out bounds the whole request as well as each wait,
#   so a client that trickles its request head a byte at a time is cut off;
# - a reply that says "Connection: close" (every error, and whatever a handler
#   marks so) really ends its connection: the library wrote the header but
#   went on reading requests from it;
# - `workers_wanted`, set by the task queue (http/worker_pool) while a
#   connection waits for a worker, ends the wait of a connection idle between
#   requests, so idle kept-alive connections never hold every worker;
# - the accept loop hands the task queue the accepted socket with its task
#   (`enqueue_connection`), so that the queue (http/connection_gate) can refuse
#   a connection before any of it is read, and hold one until its request head
#   has arrived whole instead of giving it a worker to wait on;
# - a connection between requests counts as idle until the next request's
#   head has arrived whole (`request_head_ready`, defined there too), so a
#   head trickled in on a kept-alive connection gives its worker way as well.
set(HTTPLIB_SINGLE ${CMAKE_SOURCE_DIR}/third_party/httplib/httplib.h)
set(HTTPLIB_SPLIT_DIR ${CMAKE_BINARY_DIR}/httplib)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HTTPLIB_SINGLE} ${CMAKE_CURRENT_LIST_FILE})

function(httplib_change text from to)
  string(FIND "${${text}}" "${from}" at)
  string(FIND "${${text}}" "${from}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "split_httplib: a local change no longer applies to ${HTTPLIB_SINGLE}")
  endif()
  string(REPLACE "${from}" "${to}" out "${${text}}")
  set(${text} "${out}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS ${HTTPLIB_SPLIT_DIR}/httplib.cc OR ${HTTPLIB_SINGLE} IS_NEWER_THAN ${HTTPLIB_SPLIT_DIR}/httplib.cc
   OR ${CMAKE_CURRENT_LIST_FILE} IS_NEWER_THAN ${HTTPLIB_SPLIT_DIR}/httplib.cc)
  find_program(AWK awk REQUIRED)
  file(MAKE_DIRECTORY ${HTTPLIB_SPLIT_DIR})
  file(READ ${HTTPLIB_SINGLE} src)
  httplib_change(src
"    if (!detail::parse_range_header(range_header_value, req.ranges)) {
      connection_closed = true;
      res.status = StatusCode::RangeNotSatisfiable_416;
      output_error_log(Error::InvalidRangeHeader, &req);
      return write_response(strm, close_connection, req, res);
    }"
"    if (!detail::parse_range_header(range_header_value, req.ranges)) {
      req.ranges.clear();
    }")
  httplib_change(src
"        SocketStream strm(sock, read_timeout_sec, read_timeout_usec,
                          write_timeout_sec, write_timeout_usec);
        // process_server_socket_core() only gets here once keep_alive() has"
"        SocketStream strm(sock, read_timeout_sec, read_timeout_usec,
                          write_timeout_sec, write_timeout_usec,
                          read_timeout_sec * 1000 + read_timeout_usec / 1000,
                          std::chrono::steady_clock::now());
        // process_server_socket_core() only gets here once keep_alive() has")
  httplib_change(src
"  if (close_connection || req.get_header_value(\"Connection\") == \"close\" ||
      400 <= res.status) { // Don't leave connections open after errors
    res.set_header(\"Connection\", \"close\");"
"  if (close_connection || req.get_header_value(\"Connection\") == \"close\" ||
      400 <= res.status || res.get_header_value(\"Connection\") == \"close\") {
    res.headers.erase(\"Connection\");
    res.set_header(\"Connection\", \"close\");")
  httplib_change(src
"  if (!req.body_consumed_ && detail::has_framed_body(req)) {
    if (res.get_header_value(\"Connection\") == \"close\") {
      connection_closed = true;
    } else {"
"  if (res.get_header_value(\"Connection\") == \"close\") {
    connection_closed = true;
  } else if (!req.body_consumed_ && detail::has_framed_body(req)) {
    {")
  httplib_change(src
"class TaskQueue {
public:
  TaskQueue() = default;
  virtual ~TaskQueue() = default;

  virtual bool enqueue(std::function<void()> fn) = 0;"
"inline std::atomic<bool> workers_wanted{false};
bool request_head_ready(socket_t sock);

class TaskQueue {
public:
  TaskQueue() = default;
  virtual ~TaskQueue() = default;

  virtual bool enqueue(std::function<void()> fn) = 0;
  virtual bool enqueue_connection(socket_t sock, std::function<void()> fn) {
    (void)sock;
    return enqueue(std::move(fn));
  }")
  httplib_change(src
"      if (!task_queue->enqueue(
              [this, sock]() { process_and_close_socket(sock); })) {"
"      if (!task_queue->enqueue_connection(
              sock, [this, sock]() { process_and_close_socket(sock); })) {")
  httplib_change(src
"  if (select_read(sock, 0, interval_usec) > 0) { return true; }"
"  if (select_read(sock, 0, interval_usec) > 0 && request_head_ready(sock)) {
    return true;
  }")
  httplib_change(src
"    if (svr_sock == INVALID_SOCKET) {
      break; // Server socket is closed
    }

    auto val = select_read(sock, 0, interval_usec);
    if (val < 0) {
      break; // Ssocket error
    } else if (val == 0) {
      if (steady_clock::now() - start > timeout) {
        break; // Timeout
      }
    } else {
      return true; // Ready for read
    }"
"    if (svr_sock == INVALID_SOCKET || workers_wanted) {
      break; // Server socket is closed, or its worker is wanted
    }

    auto val = select_read(sock, 0, interval_usec);
    if (val < 0) {
      break; // Ssocket error
    } else if (val > 0 && request_head_ready(sock)) {
      return true; // A whole request head waits
    }
    // Part of a head waits: look again after the interval
    if (val > 0) { std::this_thread::sleep_for(microseconds{interval_usec}); }
    if (steady_clock::now() - start > timeout) {
      break; // Timeout
    }")
  set(patched ${HTTPLIB_SPLIT_DIR}/httplib.single.h)
  file(WRITE ${patched} "${src}")
  set(_border "// ----------------------------------------------------------------------------")
  execute_process(COMMAND ${AWK} -v b=${_border} "index($0, b) { impl = !impl; next } !impl" ${patched}
                  OUTPUT_FILE ${HTTPLIB_SPLIT_DIR}/httplib.h COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${AWK} -v b=${_border}
                  "BEGIN { print \"#include \\\"httplib.h\\\"\"; print \"namespace httplib {\" } index($0, b) { impl = !impl; next } impl { gsub(/inline /, \"\"); print } END { print \"} // namespace httplib\" }"
                  ${patched} OUTPUT_FILE ${HTTPLIB_SPLIT_DIR}/httplib.cc COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${patched})
endif()
