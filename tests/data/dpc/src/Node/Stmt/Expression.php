<?php
namespace Shop\Node\Stmt;

class Expression
{
    public function __construct(public ?string $code = null)
    {
    }
}
