// Run-time class records and dynamic creation.
//
// A class that the document template creates by its run-time class declares
// DECLARE_DYNCREATE in its body and IMPLEMENT_DYNCREATE in one source file;
// classes that are only asked "what are you" use the DYNAMIC pair.
#pragma once

#include <windows.h>

#include <new>

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serializable
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new default-constructed object; nullptr when the class is not
  // dynamically creatable or memory is short.
  CObject* CreateObject() const;
  // The same, but nullptr unless the class derives from pBaseClass.
  CObject* CreateDerivedObject(const CRuntimeClass* pBaseClass) const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)        \
 public:                                   \
  static CRuntimeClass class##class_name;  \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

// The record is constant-initialised, so no static-initialisation order
// matters between a class and its base.
#define FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                          \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                 0xFFFF, pfnNew, RUNTIME_CLASS(base_class_name)};    \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                              \
  CObject* class_name::CreateObject() { return new (std::nothrow) class_name; } \
  FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)
