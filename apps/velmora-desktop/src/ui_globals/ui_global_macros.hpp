#pragma once
// The declaration forms every UI global uses, so that a global is a list of
// one-line members. moc expands these macros, so the properties, signals and
// invokables they declare are as visible to QML as hand-written ones.
//
// - VELMORA_PROPERTY(Type, name, initial): Q_PROPERTY `name` with reader
//   `get_name`, writer `set_name` (no signal when the value is unchanged) and
//   signal `name_changed`.
// - VELMORA_PROPERTY_ANY(...): the same, but every write notifies; for values
//   whose comparison costs more than the re-evaluation it saves (images, the
//   projected project).
// - VELMORA_LIST(name): a list model of records, replaced row by row by
//   `set_name(QVariantList)`.
// - VELMORA_CALLBACKn(Result, name, T1..Tn): Q_INVOKABLE `name` running the
//   handler installed with `on_name` (the default Result without one) and
//   `invoke_name` for C++ callers.

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "ui_globals/callback.hpp"
#include "ui_globals/record_list_model.hpp"

#define VELMORA_PROPERTY(Type, name, initial)                                  \
  Q_PROPERTY(Type name READ get_##name WRITE set_##name NOTIFY name##_changed) \
                                                                               \
 public:                                                                       \
  const Type& get_##name() const { return m_##name; }                          \
  void set_##name(const Type& value) {                                         \
    if (m_##name == value) return;                                             \
    m_##name = value;                                                          \
    Q_EMIT name##_changed();                                                   \
  }                                                                            \
  Q_SIGNAL void name##_changed();                                              \
                                                                               \
 private:                                                                      \
  Type m_##name = initial;

#define VELMORA_PROPERTY_ANY(Type, name, initial)                              \
  Q_PROPERTY(Type name READ get_##name WRITE set_##name NOTIFY name##_changed) \
                                                                               \
 public:                                                                       \
  const Type& get_##name() const { return m_##name; }                          \
  void set_##name(Type value) {                                                \
    m_##name = std::move(value);                                               \
    Q_EMIT name##_changed();                                                   \
  }                                                                            \
  Q_SIGNAL void name##_changed();                                              \
                                                                               \
 private:                                                                      \
  Type m_##name = initial;

#define VELMORA_LIST(name)                                                    \
  Q_PROPERTY(velmora::ui::RecordListModel* name READ get_##name CONSTANT)     \
                                                                              \
 public:                                                                      \
  velmora::ui::RecordListModel* get_##name() { return &m_##name; }            \
  const velmora::ui::RecordListModel& get_##name() const { return m_##name; } \
  void set_##name(const QVariantList& rows) { m_##name.replace(rows); }       \
                                                                              \
 private:                                                                     \
  velmora::ui::RecordListModel m_##name{this};

#define VELMORA_CALLBACK0(R, name)                                      \
 public:                                                                \
  Q_INVOKABLE R name() { return name##_slot.call(); }                   \
  R invoke_##name() { return name##_slot.call(); }                      \
  void on_##name(std::function<R()> handler) {                          \
    name##_slot.install(std::move(handler));                            \
    note_handler_installed();                                           \
  }                                                                     \
  bool has_##name##_handler() const { return name##_slot.installed(); } \
                                                                        \
 private:                                                               \
  velmora::ui::Callback<R()> name##_slot;

#define VELMORA_CALLBACK1(R, name, T1)                                  \
 public:                                                                \
  Q_INVOKABLE R name(T1 a1) { return name##_slot.call(a1); }            \
  R invoke_##name(T1 a1) { return name##_slot.call(a1); }               \
  void on_##name(std::function<R(T1)> handler) {                        \
    name##_slot.install(std::move(handler));                            \
    note_handler_installed();                                           \
  }                                                                     \
  bool has_##name##_handler() const { return name##_slot.installed(); } \
                                                                        \
 private:                                                               \
  velmora::ui::Callback<R(T1)> name##_slot;

#define VELMORA_CALLBACK2(R, name, T1, T2)                              \
 public:                                                                \
  Q_INVOKABLE R name(T1 a1, T2 a2) { return name##_slot.call(a1, a2); } \
  R invoke_##name(T1 a1, T2 a2) { return name##_slot.call(a1, a2); }    \
  void on_##name(std::function<R(T1, T2)> handler) {                    \
    name##_slot.install(std::move(handler));                            \
    note_handler_installed();                                           \
  }                                                                     \
  bool has_##name##_handler() const { return name##_slot.installed(); } \
                                                                        \
 private:                                                               \
  velmora::ui::Callback<R(T1, T2)> name##_slot;

#define VELMORA_CALLBACK3(R, name, T1, T2, T3)                                     \
 public:                                                                           \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3) { return name##_slot.call(a1, a2, a3); } \
  R invoke_##name(T1 a1, T2 a2, T3 a3) { return name##_slot.call(a1, a2, a3); }    \
  void on_##name(std::function<R(T1, T2, T3)> handler) {                           \
    name##_slot.install(std::move(handler));                                       \
    note_handler_installed();                                                      \
  }                                                                                \
  bool has_##name##_handler() const { return name##_slot.installed(); }            \
                                                                                   \
 private:                                                                          \
  velmora::ui::Callback<R(T1, T2, T3)> name##_slot;

#define VELMORA_CALLBACK4(R, name, T1, T2, T3, T4)                                            \
 public:                                                                                      \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4) { return name##_slot.call(a1, a2, a3, a4); } \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4) { return name##_slot.call(a1, a2, a3, a4); }    \
  void on_##name(std::function<R(T1, T2, T3, T4)> handler) {                                  \
    name##_slot.install(std::move(handler));                                                  \
    note_handler_installed();                                                                 \
  }                                                                                           \
  bool has_##name##_handler() const { return name##_slot.installed(); }                       \
                                                                                              \
 private:                                                                                     \
  velmora::ui::Callback<R(T1, T2, T3, T4)> name##_slot;

#define VELMORA_CALLBACK5(R, name, T1, T2, T3, T4, T5)                                                   \
 public:                                                                                                 \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5) { return name##_slot.call(a1, a2, a3, a4, a5); } \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5) { return name##_slot.call(a1, a2, a3, a4, a5); }    \
  void on_##name(std::function<R(T1, T2, T3, T4, T5)> handler) {                                         \
    name##_slot.install(std::move(handler));                                                             \
    note_handler_installed();                                                                            \
  }                                                                                                      \
  bool has_##name##_handler() const { return name##_slot.installed(); }                                  \
                                                                                                         \
 private:                                                                                                \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5)> name##_slot;

#define VELMORA_CALLBACK6(R, name, T1, T2, T3, T4, T5, T6)                                                          \
 public:                                                                                                            \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6) { return name##_slot.call(a1, a2, a3, a4, a5, a6); } \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6) { return name##_slot.call(a1, a2, a3, a4, a5, a6); }    \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6)> handler) {                                                \
    name##_slot.install(std::move(handler));                                                                        \
    note_handler_installed();                                                                                       \
  }                                                                                                                 \
  bool has_##name##_handler() const { return name##_slot.installed(); }                                             \
                                                                                                                    \
 private:                                                                                                           \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6)> name##_slot;

#define VELMORA_CALLBACK7(R, name, T1, T2, T3, T4, T5, T6, T7)           \
 public:                                                                 \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7) {  \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7);                 \
  }                                                                      \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7) {     \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7);                 \
  }                                                                      \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7)> handler) { \
    name##_slot.install(std::move(handler));                             \
    note_handler_installed();                                            \
  }                                                                      \
  bool has_##name##_handler() const { return name##_slot.installed(); }  \
                                                                         \
 private:                                                                \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7)> name##_slot;

#define VELMORA_CALLBACK8(R, name, T1, T2, T3, T4, T5, T6, T7, T8)             \
 public:                                                                       \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8) { \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8);                   \
  }                                                                            \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8) {    \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8);                   \
  }                                                                            \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8)> handler) {   \
    name##_slot.install(std::move(handler));                                   \
    note_handler_installed();                                                  \
  }                                                                            \
  bool has_##name##_handler() const { return name##_slot.installed(); }        \
                                                                               \
 private:                                                                      \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8)> name##_slot;

#define VELMORA_CALLBACK9(R, name, T1, T2, T3, T4, T5, T6, T7, T8, T9)                \
 public:                                                                              \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9) { \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9);                      \
  }                                                                                   \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9) {    \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9);                      \
  }                                                                                   \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8, T9)> handler) {      \
    name##_slot.install(std::move(handler));                                          \
    note_handler_installed();                                                         \
  }                                                                                   \
  bool has_##name##_handler() const { return name##_slot.installed(); }               \
                                                                                      \
 private:                                                                             \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8, T9)> name##_slot;

#define VELMORA_CALLBACK10(R, name, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10)                   \
 public:                                                                                       \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10) { \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);                          \
  }                                                                                            \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10) {    \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);                          \
  }                                                                                            \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10)> handler) {          \
    name##_slot.install(std::move(handler));                                                   \
    note_handler_installed();                                                                  \
  }                                                                                            \
  bool has_##name##_handler() const { return name##_slot.installed(); }                        \
                                                                                               \
 private:                                                                                      \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10)> name##_slot;

#define VELMORA_CALLBACK11(R, name, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11)                       \
 public:                                                                                                \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11) { \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);                              \
  }                                                                                                     \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11) {    \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);                              \
  }                                                                                                     \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11)> handler) {              \
    name##_slot.install(std::move(handler));                                                            \
    note_handler_installed();                                                                           \
  }                                                                                                     \
  bool has_##name##_handler() const { return name##_slot.installed(); }                                 \
                                                                                                        \
 private:                                                                                               \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11)> name##_slot;

#define VELMORA_CALLBACK12(R, name, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12)                           \
 public:                                                                                                         \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12) { \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12);                                  \
  }                                                                                                              \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12) {    \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12);                                  \
  }                                                                                                              \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12)> handler) {                  \
    name##_slot.install(std::move(handler));                                                                     \
    note_handler_installed();                                                                                    \
  }                                                                                                              \
  bool has_##name##_handler() const { return name##_slot.installed(); }                                          \
                                                                                                                 \
 private:                                                                                                        \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12)> name##_slot;

#define VELMORA_CALLBACK13(R, name, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13)                            \
 public:                                                                                                               \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12,         \
                     T13 a13) {                                                                                        \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13);                                   \
  }                                                                                                                    \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13) { \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13);                                   \
  }                                                                                                                    \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13)> handler) {                   \
    name##_slot.install(std::move(handler));                                                                           \
    note_handler_installed();                                                                                          \
  }                                                                                                                    \
  bool has_##name##_handler() const { return name##_slot.installed(); }                                                \
                                                                                                                       \
 private:                                                                                                              \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13)> name##_slot;

#define VELMORA_CALLBACK14(R, name, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14)                     \
 public:                                                                                                             \
  Q_INVOKABLE R name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12,       \
                     T13 a13, T14 a14) {                                                                             \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14);                            \
  }                                                                                                                  \
  R invoke_##name(T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, \
                  T14 a14) {                                                                                         \
    return name##_slot.call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14);                            \
  }                                                                                                                  \
  void on_##name(std::function<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14)> handler) {            \
    name##_slot.install(std::move(handler));                                                                         \
    note_handler_installed();                                                                                        \
  }                                                                                                                  \
  bool has_##name##_handler() const { return name##_slot.installed(); }                                              \
                                                                                                                     \
 private:                                                                                                            \
  velmora::ui::Callback<R(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14)> name##_slot;
