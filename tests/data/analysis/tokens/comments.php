<?php
// one 'quote
// two
# hash
#[Attr]
/* block */ $a;
/**
 * doc
 */
  // indented
/*/ x */
