#pragma once
// TList: the class library's list of untyped pointers. It owns nothing; an
// index outside 0..Count-1 raises EListError ("List index out of bounds (N)").

#include <functional>
#include <vector>

namespace tabrix {

class TList {
 public:
  TList() = default;
  virtual ~TList();
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }

  int Add(void* item);
  void Insert(int index, void* item);  // 0 <= index <= Count
  void Delete(int index);
  // Removes the first occurrence; answers its former index or -1.
  int Remove(void* item);
  int IndexOf(void* item) const;
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Clear();
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  // Drops every nil item.
  void Pack();
  // Orders the items by `compare` (negative, zero or positive, as the
  // platform's comparers answer); not stable.
  void Sort(const std::function<int(void*, void*)>& compare);

  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int capacity);

 private:
  void Check(int index) const;
  std::vector<void*> FItems;
};

}  // namespace tabrix
