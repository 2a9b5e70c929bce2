#include "state/database.h"

#include <sqlite3.h>

#include <algorithm>

Database::~Database() { close(); }

std::string Database::open(const std::string& path, bool readOnly) {
  close();
  int mode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db_, mode | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string err = "open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    close();
    return err;
  }
  sqlite3_extended_result_codes(db_, 1);
  return "";
}

void Database::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::string Database::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

bool Database::damaged() const {
  int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_OK;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

int64_t Database::changes() const { return sqlite3_changes64(db_); }

std::string Database::exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return "";
  std::string err = msg ? msg : lastError();
  sqlite3_free(msg);
  return err;
}

std::string Database::prepare(const char* sql, Statement& st) {
  sqlite3_finalize(st.st_);
  st.st_ = nullptr;
  st.db_ = db_;
  if (sqlite3_prepare_v2(db_, sql, -1, &st.st_, nullptr) != SQLITE_OK) return lastError();
  return "";
}

Statement::~Statement() { sqlite3_finalize(st_); }

void Statement::bind(int i, std::string_view text) {
  sqlite3_bind_text64(st_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void Statement::bind(int i, int64_t n) { sqlite3_bind_int64(st_, i, n); }
void Statement::bindNull(int i) { sqlite3_bind_null(st_, i); }

bool Statement::step(std::string& err) {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) err = sqlite3_errmsg(db_);
  return false;
}

std::string Statement::run() {
  std::string err;
  while (step(err)) {
  }
  sqlite3_reset(st_);
  return err;
}

std::string Statement::text(int col) const { return std::string(textView(col)); }
std::string_view Statement::textView(int col) const {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
  return p ? std::string_view(p, size_t(sqlite3_column_bytes(st_, col))) : std::string_view();
}
int64_t Statement::integer(int col) const { return sqlite3_column_int64(st_, col); }
bool Statement::isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

std::string Database::openBlob(const char* table, const char* column, int64_t row, Blob& blob) {
  sqlite3_blob_close(blob.blob_);
  blob.blob_ = nullptr;
  blob.db_ = db_;
  if (sqlite3_blob_open(db_, "main", table, column, row, 0, &blob.blob_) != SQLITE_OK) return lastError();
  return "";
}

Blob::~Blob() { sqlite3_blob_close(blob_); }

int64_t Blob::size() const { return blob_ ? sqlite3_blob_bytes(blob_) : 0; }

std::string Blob::read(int64_t offset, int64_t n, std::string& out) {
  n = std::max<int64_t>(0, std::min(n, size() - offset));
  out.resize(size_t(n));
  if (n && sqlite3_blob_read(blob_, out.data(), int(n), int(offset)) != SQLITE_OK) return sqlite3_errmsg(db_);
  return "";
}
