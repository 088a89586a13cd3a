<?php
// line comment with 'quote
# hash comment
#[Attribute]
/* block
   comment */
/** doc */
function commented(/* inline */ $a) // trailing
{
    // inside { not counted
    return $a; /* ) */
}
