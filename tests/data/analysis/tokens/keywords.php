<?php
namespace App\Models;
FUNCTION Foo() { return $a AND $b OR $c XOR $d; }
$o?->class; $o->Echo;
