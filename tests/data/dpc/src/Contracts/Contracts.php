<?php
namespace Shop\Contracts;

interface HasLabel
{
    public function label(): string;
}

interface Priced
{
    public function price(): Money;
}

interface Taxable extends Priced, \Countable
{
}

final class Money
{
    public function __construct(public readonly int $cents = 0)
    {
    }
}
