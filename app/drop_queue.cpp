/*
 * A singly linked list whose head and tail are both null when it is empty. Nodes are allocated and
 * freed outside the lock, which covers only pointer and state changes.
 */
#include "drop_queue.h"

#include <new>

#include "drop_state.h"
#include "filing_worker.h"

CDropQueue::~CDropQueue() { ReleaseAll(); }

void CDropQueue::Append(HDROP hDrop) {
  Node* pNode = new (std::nothrow) Node{hDrop, nullptr};
  if (pNode == nullptr) {
    ::DragFinish(hDrop);
    return;
  }
  CDropStateLock lock;
  if (m_pTail != nullptr) {
    m_pTail->pNext = pNode;
  } else {
    m_pHead = pNode;
  }
  m_pTail = pNode;
  // A drop after the stop stays queued for ReleaseAll: nobody files it.
  if (g_nDropState != DROP_STOPPING) g_nDropState = DROP_PENDING;
}

HDROP CDropQueue::TakeNext() {
  Node* pNode;
  {
    CDropStateLock lock;
    if (g_nDropState == DROP_STOPPING) return nullptr;
    pNode = m_pHead;
    if (pNode == nullptr) {
      // Set only on finding the list empty, so the state stays DROP_PENDING while the last drop is
      // filed.
      g_nDropState = DROP_IDLE;
      return nullptr;
    }
    m_pHead = pNode->pNext;
    // Without this the next Append would link onto a deleted node.
    if (m_pHead == nullptr) m_pTail = nullptr;
  }
  HDROP hDrop = pNode->hDrop;
  delete pNode;
  return hDrop;
}

void CDropQueue::ReleaseAll() {
  Node* pNode;
  {
    CDropStateLock lock;
    pNode = m_pHead;
    m_pHead = nullptr;
    m_pTail = nullptr;
  }
  while (pNode != nullptr) {
    Node* pNext = pNode->pNext;
    ::DragFinish(pNode->hDrop);
    delete pNode;
    pNode = pNext;
  }
}
