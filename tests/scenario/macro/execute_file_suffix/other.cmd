insert-string "from other, "
