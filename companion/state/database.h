#pragma once
// A small hold on one SQLite database: open, run statements, step through
// rows. Errors are SQLite's own texts, with the database's path where it helps.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

class Statement;
class Blob;

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating) the file, or with `readOnly` only an existing one for
  // reading; the error's text or "".
  std::string open(const std::string& path, bool readOnly = false);
  bool isOpen() const { return db_ != nullptr; }
  void close();
  // Runs statements without results; the error's text or "".
  std::string exec(const char* sql);
  // The error's text when `sql` doesn't compile.
  std::string prepare(const char* sql, Statement& st);
  // The text or blob in `column` of the row `row` of `table`, to be read a
  // piece at a time (read only); the error's text or "".
  std::string openBlob(const char* table, const char* column, int64_t row, Blob& blob);
  std::string lastError() const;
  // Whether the last error says the file is no database, or one damaged past reading.
  bool damaged() const;
  // Rows changed by the last statement.
  int64_t changes() const;

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds by position, from 1; texts are copied.
  void bind(int i, std::string_view text);
  void bind(int i, int64_t n);
  void bindNull(int i);
  // true with a row to read, false when done; `err` says why it stopped otherwise.
  bool step(std::string& err);
  // Runs a statement without rows to the end; the error's text or "".
  std::string run();
  std::string text(int col) const;
  // The same without a copy, valid until the next step.
  std::string_view textView(int col) const;
  int64_t integer(int col) const;
  bool isNull(int col) const;

 private:
  friend class Database;
  sqlite3_stmt* st_ = nullptr;
  sqlite3* db_ = nullptr;
};

class Blob {
 public:
  Blob() = default;
  ~Blob();
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;

  int64_t size() const;
  // Up to `n` bytes from `offset` into `out`; the error's text or "".
  std::string read(int64_t offset, int64_t n, std::string& out);

 private:
  friend class Database;
  sqlite3_blob* blob_ = nullptr;
  sqlite3* db_ = nullptr;
};
