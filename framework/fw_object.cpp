/*
 * Answers type questions and creates objects through linked class records, where each derived
 * class points to its base.
 */
#include "fw_object.h"

// The null base pointer ends the walk in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                       nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateDerivedObject(const CRuntimeClass* pBaseClass) const {
  // The check comes before creation, so a non-null result can be cast to the base class.
  return IsDerivedFrom(pBaseClass) ? CreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
    // A class counts as derived from itself.
    if (c == pBaseClass) return TRUE;
  }
  return FALSE;
}
